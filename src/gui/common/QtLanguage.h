#pragma once

#include <QString>

namespace qx::gui
{

struct Texts;

// Qt's own texts (the file dialogs, the edit fields' menus, the standard buttons' captions that
// the program does not set itself) in the language the text table names: entry QtLocale, a locale
// name such as "de" or "it_IT", taken from Qt's translations (Debian qt6-translations-l10n). The
// built-in English texts name "en", for which Qt's own English is kept; so is it for a locale Qt
// has no translation of. Returns the locale whose translation is in use, empty for none.
QString applyQtLanguage(const Texts& texts);

// A caption with its keyboard mnemonic taken out ("&Open" gives "Open", "&&" gives "&"), for the
// places that show a button's text without a button: window captions, file dialogs, messages.
QString withoutMnemonic(const QString& text);

} // namespace qx::gui
