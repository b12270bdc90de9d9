#include "gui/common/FlatButton.h"

#include "gui/common/Icons.h"

#include <QKeyEvent>
#include <QShortcut>

namespace qx::gui
{

FlatButton::FlatButton(const QString& objectName, const QString& iconResource, QWidget* parent) : QToolButton(parent)
{
    setObjectName(objectName);
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    if (!iconResource.isEmpty()) {
        setIcon(drawnIcon(iconResource, 32));
        setIconSize(QSize(22, 22));
    }
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setStyleSheet(QStringLiteral("QToolButton { border: 1px solid #c8c4b0; border-radius: 3px; background: #fdfcf6;"
                                 " padding: 2px 6px; }"
                                 "QToolButton:hover { background: #e7d8d8; border-color: #a89890; }"
                                 "QToolButton:pressed { background: #d8c4c4; }"
                                 "QToolButton:disabled { color: #a0a0a0; }"
                                 "QToolButton:focus { border-color: #7090b0; }"));
    if (objectName == QLatin1String("Btn_OK")) {
        const QKeySequence okKeys[] = {
            QKeySequence(Qt::CTRL | Qt::Key_Return),
            QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter))};
        for (const QKeySequence& keys : okKeys) {
            auto* shortcut = new QShortcut(keys, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [this] {
                if (isVisible() && isEnabled())
                    click();
            });
        }
    }
}

void FlatButton::setLeastSize(QSize least)
{
    m_least = least;
    updateGeometry();
}

QSize FlatButton::sizeHint() const
{
    return QToolButton::sizeHint().expandedTo(m_least);
}

QSize FlatButton::minimumSizeHint() const
{
    return sizeHint();
}

void FlatButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (isEnabled())
            click();
        event->accept();
        return;
    }
    QToolButton::keyPressEvent(event);
}

} // namespace qx::gui
