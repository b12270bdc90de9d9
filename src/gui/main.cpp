#include "gui/app/TFOfficinaFirmWare.h"
#include "gui/common/Prompt.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qx40917-configurator"));
    QApplication::setApplicationDisplayName(QStringLiteral("QX40917"));
    qx::gui::QtPrompt prompt;
    qx::gui::TFOfficinaFirmWare window(QCoreApplication::applicationDirPath(), prompt);
    window.show();
    return app.exec();
}
