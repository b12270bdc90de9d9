// qx40917-report: the commissioning report of a project, without windows.
#include "app/RuntimeFolder.h"
#include "report/Report.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    // Fonts and the PDF writer need a platform; a report is written without a display too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A session without a runtime folder (su, sudo, an SSH login) gets a private one, before Qt
    // looks for it.
    qx::ensureRuntimeFolder();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("qx40917-report"));
    QGuiApplication::setApplicationVersion(QStringLiteral(QX_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return qx::report::runReport(QGuiApplication::arguments(), out, err);
}
