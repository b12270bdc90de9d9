#include "gui/common/ProgramState.h"

#include "common/Path.h"

namespace qx::gui
{

void ProgramState::Set_Files()
{
    ParGen_File = joinPath(Project_Path, "ParGen.xml");
    Rules_File = joinPath(Project_Path, "EtherNetIP_Master_Rules.xml");
}

} // namespace qx::gui
