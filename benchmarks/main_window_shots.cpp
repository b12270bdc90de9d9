// Pictures of the main window, to show that a change made for a faster start leaves its look as
// it was: the same program shows the window in English in a few states and saves each as a PNG;
// its compare mode counts the pixels in which two such sets differ.
//
//   main_window_shots FOLDER PREFIX          writes FOLDER/PREFIX-<state>.png
//   main_window_shots --compare A.png B.png  prints the differing pixels; exit 1 when any differ
//
// The states: the first start (no project), a project open, the pointer over a step's button,
// a button pressed, the focus on another button.
#include "gui/app/MainWindow.h"
#include "gui/common/Prompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdio>

namespace
{

int compare(const QString& a, const QString& b)
{
    const QImage x = QImage(a).convertToFormat(QImage::Format_ARGB32);
    const QImage y = QImage(b).convertToFormat(QImage::Format_ARGB32);
    if (x.isNull() || y.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(x.isNull() ? a : b));
        return 2;
    }
    if (x.size() != y.size()) {
        std::printf("%s: size %dx%d, %s: size %dx%d\n", qPrintable(a), x.width(), x.height(), qPrintable(b), y.width(),
                    y.height());
        return 1;
    }
    long long differing = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (x.pixel(col, row) != y.pixel(col, row))
                ++differing;
    std::printf("%s / %s: %dx%d, %lld pixels differ\n", qPrintable(a), qPrintable(b), x.width(), x.height(), differing);
    return differing == 0 ? 0 : 1;
}

QToolButton* button(QWidget& window, const char* name)
{
    return window.findChild<QToolButton*>(QLatin1String(name));
}

bool save(QWidget& window, const QString& folder, const QString& prefix, const char* state)
{
    QApplication::processEvents();
    const QString file =
        QDir(folder).filePath(prefix + QLatin1Char('-') + QLatin1String(state) + QStringLiteral(".png"));
    if (!window.grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

int shoot(const QString& folder, const QString& prefix)
{
    QTemporaryDir programFolder;
    qx::gui::QtPrompt prompt;
    {
        qx::gui::MainWindow window(programFolder.path(), prompt);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window) || !save(window, folder, prefix, "first"))
            return 1;
        window.close();
    }
    // A remembered project whose folder exists: the steps that work on it are enabled.
    QDir(programFolder.path()).mkpath(QStringLiteral("PROJECTS/Plant"));
    QFile settings(QDir(programFolder.path()).filePath(QStringLiteral("Atelier.xml")));
    if (!settings.open(QIODevice::WriteOnly) ||
        settings.write("<Conf_Settings><lastproj><projectname>Plant</projectname></lastproj></Conf_Settings>") < 0)
        return 1;
    settings.close();
    qx::gui::MainWindow window(programFolder.path(), prompt);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !save(window, folder, prefix, "project"))
        return 1;
    QToolButton* step = button(window, "Btn_Prm_Gen");
    QToolButton* round = button(window, "Btn_Opz");
    for (QToolButton* b : {step, round})
        b->setAttribute(Qt::WA_UnderMouse, true);
    step->update();
    round->update();
    if (!save(window, folder, prefix, "hover"))
        return 1;
    for (QToolButton* b : {step, round}) {
        b->setAttribute(Qt::WA_UnderMouse, false);
        b->setDown(true);
    }
    if (!save(window, folder, prefix, "pressed"))
        return 1;
    for (QToolButton* b : {step, round})
        b->setDown(false);
    button(window, "Btn_EtherNetIP_Access")->setFocus(Qt::TabFocusReason);
    if (!save(window, folder, prefix, "focus"))
        return 1;
    window.close();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--compare"))
        return compare(args[2], args[3]);
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: main_window_shots FOLDER PREFIX | --compare A.png B.png\n");
        return 2;
    }
    return shoot(args[1], args[2]);
}
