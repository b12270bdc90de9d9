// qx40917-report: the commissioning report of a project, without windows.
#include "report/Report.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace
{

QtMessageHandler g_qtHandler = nullptr;

// The platform the report borrows for its fonts asks for a runtime folder it never uses; without
// XDG_RUNTIME_DIR (a cron job, ssh) Qt would say so before every message of this tool. Only that
// remark is dropped; every other message of Qt goes out as before.
void dropRuntimeFolderRemark(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    g_qtHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts and the PDF writer need a platform; a report is written without a display too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_qtHandler = qInstallMessageHandler(dropRuntimeFolderRemark);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("qx40917-report"));
    QGuiApplication::setApplicationVersion(QStringLiteral(QX_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return qx::report::runReport(QGuiApplication::arguments(), out, err);
}
