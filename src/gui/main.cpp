#include "gui/app/TFOfficinaFirmWare.h"
#include "gui/common/Prompt.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qx40917-configurator"));
    // No display name: the platform would append it to every window caption, and the captions
    // are the program's own texts.
    qx::gui::QtPrompt prompt;
    qx::gui::TFOfficinaFirmWare window(QCoreApplication::applicationDirPath(), prompt);
    window.show();
    return app.exec();
}
