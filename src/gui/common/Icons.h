#pragma once

#include <QIcon>
#include <QString>

namespace qx::gui
{

// The program's button images, drawn in code so that they scale and need no picture files:
// "info", "options", "close", "new", "open", "communication", "network", "gsd", "update", "ok",
// "cancel", "delete", "insert", "copy", "paste", "import". A name that begins with ":" is taken as
// a Qt resource path instead. An unknown name gives an empty icon. Each image is drawn at the size
// it is shown at.
QIcon drawnIcon(const QString& name);

} // namespace qx::gui
