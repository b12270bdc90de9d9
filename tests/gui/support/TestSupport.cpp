#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <memory>

namespace qx::gui::test
{

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

void whenModalShown(const std::function<void(QWidget*)>& action, int timeoutMs)
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            action(modal);
            return;
        }
        if (timer->elapsed() < timeoutMs)
            QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

void screenshot(QWidget* widget, const QString& name)
{
    QString folder = qEnvironmentVariable("QX_SHOTS");
    if (folder.isEmpty())
        folder = QStringLiteral(QX_TEST_SHOTS);
    if (!QDir().mkpath(folder))
        return;
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

bool copyProjectFiles(const char* fixture, const QString& folder)
{
    const QString from = QStringLiteral(QX_TEST_FIXTURES "/projects/") + QLatin1String(fixture) + QLatin1Char('/');
    for (const char* name : {"ParGen.xml", "EtherNetIP_Master_Rules.xml"}) {
        // Read and written rather than copied: the copy takes no read-only mode from the checkout.
        QFile source(from + QLatin1String(name));
        if (!source.open(QIODevice::ReadOnly) ||
            !writeAll(QDir(folder).filePath(QLatin1String(name)), source.readAll()))
            return false;
    }
    return true;
}

bool addProject(const TestProgramFolder& folder, const ProjectFixture& project)
{
    const QString relative = QStringLiteral("PROJECTS/") + project.name;
    if (!folder.mkpath(project.withBin ? relative + QStringLiteral("/bin") : relative))
        return false;
    if (!copyProjectFiles(project.fixture, folder.file(relative)))
        return false;
    if (!project.remembered)
        return true;
    const QString settings = QStringLiteral("<Conf_Settings><lastproj><projectname>") + project.name.toHtmlEscaped() +
                             QStringLiteral("</projectname></lastproj></Conf_Settings>");
    return writeAll(folder.file(QStringLiteral("Atelier.xml")), settings.toUtf8());
}

} // namespace qx::gui::test
