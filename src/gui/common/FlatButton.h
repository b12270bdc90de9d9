#pragma once

#include <QToolButton>

namespace qx::gui
{

// A flat button with an image, a caption beside it and a hint; it lights up under the pointer.
class FlatButton : public QToolButton
{
    Q_OBJECT
public:
    // iconResource: a drawn icon name (see Icons.h) or a ":/..." resource path.
    FlatButton(const QString& objectName, const QString& iconResource, QWidget* parent = nullptr);
};

} // namespace qx::gui
