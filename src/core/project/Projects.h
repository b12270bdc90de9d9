#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qx
{

// What creating a project came to; the new-configuration dialog shows the matching entry.
enum class CreateProjectResult {
    Created,
    EmptyName,     // ErrorProjectNameMissing
    AlreadyExists, // ErrorProjectFolderExists
    CannotCreate,  // ErrorProjectNameNotValid
    Blanks,        // begins or ends with a blank
    Character,     // holds a character no folder name can hold (forbiddenNameCharacter)
    TooLong,       // longer than a folder name can be
};

// The longest folder name, in bytes of UTF-8, that the file systems a project travels on hold.
inline constexpr std::size_t kMaxProjectNameBytes = 255;

// Creates projectsFolder/name and its bin folder. The name is used exactly as typed; one that
// begins or ends with a blank is refused (the folder would look like another project's). A name
// that matches an existing project ignoring the case of a-z counts as existing, because the open
// dialog finds projects that way. A name that holds a character a folder name cannot hold (on
// this system or on the one the project is copied to) is refused, as is one of dots only, which
// does not name one folder inside the projects folder.
CreateProjectResult createProject(const std::filesystem::path& projectsFolder, const std::string& name);

// The first character of name that a folder name cannot hold: a path separator ("/" or "\\"),
// one of < > : " | ? * or a control character; empty when there is none. Control characters come
// back as "U+0009", the others as themselves.
std::string forbiddenNameCharacter(std::string_view name);

// The projects: the names of the subfolders of projectsFolder, sorted by name
// ignoring the case of a-z (the listing itself has no stable order).
std::vector<std::string> listProjects(const std::filesystem::path& projectsFolder);

// The position of the first name equal to `name` ignoring the case of a-z, or -1.
int findProjectName(const std::vector<std::string>& names, const std::string& name);

} // namespace qx
