#pragma once

namespace qx::gui
{

class Prompt;
class CommSettingsDialog;
struct OpenProject;

// Puts the communication settings dialog over the open project: its fields take the project's
// settings (every field its default without a settings file; a file that does not parse is
// reported and the fields keep their texts), and OK saves through the project model. A settings
// file that does not parse is the user's to mend: it is never replaced from here, OK reports its
// error again and the dialog stays open.
void editProjectCommSettings(CommSettingsDialog& dialog, const OpenProject& project, Prompt& prompt);

} // namespace qx::gui
