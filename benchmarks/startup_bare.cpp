// The yardstick of startup_configurator: a bare Qt Widgets program that shows one window with a
// label and ends as soon as it has been painted.
#include "ExitWhenPainted.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("QX40917"), &window));
    ExitWhenPainted exit;
    window.installEventFilter(&exit);
    window.show();
    return app.exec();
}
