#pragma once

#include <string>
#include <vector>

namespace qx
{

// What creating a project came to; the new-configuration dialog shows the matching entry.
enum class CreateProjectResult {
    Created,
    EmptyName,     // entry 107
    AlreadyExists, // entry 106
    CannotCreate,  // entry 105
};

// Creates Projects_Folder/name and its bin folder. The name is used exactly as typed. A name
// that matches an existing project ignoring the case of a-z counts as existing, because the open
// dialog finds projects that way. A name that holds a path separator, or consists of dots only,
// does not name one folder inside the projects folder and is refused as not creatable.
CreateProjectResult createProject(const std::string& projectsFolder, const std::string& name);

// Load_Existing_Configuration: the names of the subfolders of projectsFolder, sorted by name
// ignoring the case of a-z (the listing itself has no stable order).
std::vector<std::string> listProjects(const std::string& projectsFolder);

// Search_Open_Conf: position of the first name equal to `name` ignoring the case of a-z, or -1.
int searchOpenConf(const std::vector<std::string>& names, const std::string& name);

} // namespace qx
