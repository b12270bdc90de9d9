#pragma once

class QWidget;

namespace qx::gui
{

class Prompt;
struct Texts;
struct OpenProject;

// The "PROFIBUS GSD" step: reads the two data sizes of the active project's communication
// settings, asks where to save the GSD file (in the project folder to begin with) and writes it.
// Refuses with ErrorGsdNeedsCommunication while the project has no settings file; errors are
// shown, never thrown.
void createGsdFile(const Texts& texts, const OpenProject& project, Prompt& prompt, QWidget* parent);

} // namespace qx::gui
