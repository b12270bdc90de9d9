#pragma once

class QWidget;

namespace qx::gui
{

class Prompt;
struct Texts;
struct OpenProject;

// Create_GSD_File, the "PROFIBUS GSD" step: reads the two data sizes of the active project's
// ParGen.xml, asks where to save the GSD file (in the project folder to begin with) and writes it.
// Refuses with ErrorGsdNeedsCommunication while the project has no ParGen.xml; errors are shown, never thrown.
void Create_GSD_File(const Texts& texts, const OpenProject& project, Prompt& prompt, QWidget* parent);

} // namespace qx::gui
