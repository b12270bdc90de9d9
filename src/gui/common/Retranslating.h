#pragma once

#include <QEvent>

namespace qx::gui
{

// A window whose texts come from the text table. A language switch reaches it as
// QEvent::LanguageChange: it first takes the texts of the new table (retranslate), then Base hands the
// event on to its children, the dialogs open over it among them.
template <class Base> class Retranslating : public Base
{
public:
    using Base::Base;

    // Copies the window's entries of the text table into its controls.
    virtual void retranslate() = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        Base::changeEvent(event);
    }
};

} // namespace qx::gui
