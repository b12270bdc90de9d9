#include "gui/common/ErrorHandler.h"

#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"
#include "text/ErrorText.h"
#include "text/TextTable.h"

#include <QString>

#include <exception>

namespace qx::gui
{

bool guarded(Prompt& prompt, QWidget* parent, const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (...) {
        // The message in the user's language; the built-in English before the texts are there.
        std::string message;
        if (const Texts* texts = prompt.texts()) {
            message = currentErrorMessage(texts->textTable);
        } else {
            TextTable english;
            english.defaultTexts();
            message = currentErrorMessage(english);
        }
        prompt.error(parent, QString::fromStdString(message));
    }
    return false;
}

} // namespace qx::gui
