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

} // namespace qx::gui::test
