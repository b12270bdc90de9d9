#pragma once

#include "project/Project.h"
#include "text/TextId.h"

#include <optional>
#include <string>

namespace qx
{

class TextTable;

// Why a project may not be compiled into an image for the device. The message reads as the check's
// own box: the entry's text, with "Error row " and the row in front for a row of the rules, or a
// number after it (the size a total exceeds, the count of enabled rows, the row of an item too long).
struct ProjectRefusal
{
    TextId entry{};
    std::optional<int> row;
    std::optional<long> number;
    bool operator==(const ProjectRefusal&) const = default;
};

// The one check in front of every image: `qx40917 check` and `compile`, Update Device and the
// report all ask it. In its order: a folder with neither project file is not a project; without
// ParGen.xml the communication settings, without the rules file the connections are to be saved
// first; then the communication settings dialog's check, the connection editor's check with the
// sizes of ParGen.xml over every row of the file (the image holds every enabled row, so an enabled
// row without an address is refused here, where the editor's table ends at it), and last what the
// image itself cannot hold (more than ten enabled rows, an
// item longer than its buffer), so that nothing the compiler would refuse passes. Nothing: the
// project may be compiled.
std::optional<ProjectRefusal> checkProject(const Project& project);

// The image of a project, or why there is none: the check above and the compile in one step, so
// that a step that needs the image compiles it once. image holds the bytes of bin/bank.bin when
// refusal is empty.
struct ProjectImage
{
    std::optional<ProjectRefusal> refusal;
    std::string image;

    explicit operator bool() const { return !refusal; }
};
ProjectImage compileProject(const Project& project);

// The refusal as its message box reads, in the texts given.
std::string projectRefusalMessage(const ProjectRefusal& refusal, const TextTable& texts);

// The message for a project whose folder is gone: the entry's text and the folder, quoted.
std::string projectGoneMessage(const ProjectPaths& paths, const TextTable& texts);

} // namespace qx
