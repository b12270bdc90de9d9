#include "gui/common/ErrorHandler.h"

#include "gui/common/Prompt.h"

#include <QString>

#include <exception>

namespace qx::gui
{

bool guarded(Prompt& prompt, QWidget* parent, const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        prompt.error(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        prompt.error(parent, QStringLiteral("Unexpected error"));
    }
    return false;
}

} // namespace qx::gui
