/*
 * Backs window tests with project files on disk, hooks into the event loop and checks of what a
 * shown window displays. Setting up a project runs from addProject through copyProjectFiles to
 * writeAll, and a failure at any stage comes back as false. whenModalShown only schedules its
 * work, so it is called before the step that opens the dialog. longerTranslation and ScaledFont
 * make texts need more room, and textsCutIn then reports what no longer fits.
 */
#include "TestSupport.h"

#include "text/TextTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

namespace qx::gui::test
{

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file.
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

// Returns at once; the polling runs from the event loop, including the nested one of a dialog's
// exec(). After timeoutMs without a modal window it stops silently and the action never runs, so a
// test has to check for the action's effect itself.
void whenModalShown(const std::function<void(QWidget*)>& action, int timeoutMs)
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    // Shared, because the function reschedules itself after this call has returned.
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

// The walk ends at the first objectName met again, so controls need distinct names: two unnamed
// ones count as the same and end it early. Names are appended to nameless, which is not cleared
// first.
QStringList tabChain(QStringList& nameless)
{
    QStringList reached;
    for (QWidget* w = QApplication::focusWidget(); w && !reached.contains(w->objectName());
         w = QApplication::focusWidget()) {
        reached << w->objectName();
        if (w->accessibleName().isEmpty())
            nameless << w->objectName();
        QTest::keyClick(w, Qt::Key_Tab);
    }
    return reached;
}

void screenshot(QWidget* widget, const QString& name)
{
    QString folder = qEnvironmentVariable("QX_SHOTS");
    if (folder.isEmpty())
        folder = QStringLiteral(QX_TEST_SHOTS);
    // Without a folder the picture is skipped and the test goes on.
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
    // Escaped so that a name such as "A&B" is written as "A&amp;B" and the settings stay
    // well-formed XML.
    const QString settings = QStringLiteral("<Conf_Settings><lastproj><projectname>") + project.name.toHtmlEscaped() +
                             QStringLiteral("</projectname></lastproj></Conf_Settings>");
    return writeAll(folder.file(QStringLiteral("Atelier.xml")), settings.toUtf8());
}

QByteArray longerTranslation(double longer)
{
    qx::TextTable table;
    table.defaultTexts();
    QByteArray file = "; every text longer\n";
    for (int n = 0; n < table.size(); ++n) {
        const QString text = QString::fromStdString(table.text(n));
        if (text.trimmed().isEmpty())
            continue;
        // Rounded up, so even a one-letter text grows. "Name: " has 6 characters, at 1.4 gets
        // ceil(2.4) = 3 more, and becomes "Name:wxy ".
        const int extra = static_cast<int>(std::ceil(text.size() * (longer - 1.0)));
        QString padding;
        for (int i = 0; i < extra; ++i)
            padding += QLatin1Char("wxyzo"[i % 5]);
        // Before trailing blanks, so that a text that leads into another keeps its gap.
        qsizetype end = text.size();
        while (end > 0 && text[end - 1] == QLatin1Char(' '))
            --end;
        file += "STR" + QByteArray::number(n) + " = " + (text.left(end) + padding + text.mid(end)).toUtf8() + "\n";
    }
    return file;
}

// Only visible widgets are looked at, so the window must be shown first; a hidden one yields an
// empty list. One widget can add several entries.
QStringList textsCutIn(QWidget* window)
{
    QStringList cut;
    std::vector<QWidget*> texted;
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().trimmed().isEmpty())
            texted.push_back(l);
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && !b->text().isEmpty())
            texted.push_back(b);
    for (QWidget* w : texted) {
        const auto* label = qobject_cast<QLabel*>(w);
        // A wrapping label is judged by height at its present width; the width of 0 keeps the
        // width test from failing.
        const QSize need = label && label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : w->sizeHint();
        if (need.width() > w->width() || need.height() > w->height())
            cut << QStringLiteral("%1 needs %2x%3, has %4x%5")
                       .arg(w->objectName())
                       .arg(need.width())
                       .arg(need.height())
                       .arg(w->width())
                       .arg(w->height());
        if (!w->parentWidget()->rect().contains(w->geometry()))
            cut << QStringLiteral("%1 reaches out of %2").arg(w->objectName(), w->parentWidget()->objectName());
    }
    // Geometry is relative to the parent, so only siblings can be compared, each pair once.
    for (size_t i = 0; i < texted.size(); ++i)
        for (size_t j = i + 1; j < texted.size(); ++j)
            if (texted[i]->parentWidget() == texted[j]->parentWidget() &&
                texted[i]->geometry().intersects(texted[j]->geometry()))
                cut << QStringLiteral("%1 and %2 overlap").arg(texted[i]->objectName(), texted[j]->objectName());
    return cut;
}

// Nested instances must end in reverse order, since each puts back the font it found.
ScaledFont::ScaledFont(double scale) : m_saved(QApplication::font())
{
    QFont larger = m_saved;
    larger.setPointSizeF(m_saved.pointSizeF() * scale);
    QApplication::setFont(larger);
}

ScaledFont::~ScaledFont()
{
    QApplication::setFont(m_saved);
}

} // namespace qx::gui::test
