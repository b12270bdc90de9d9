#pragma once

#include "common/Errors.h"
#include "common/TextId.h"
#include "eip/ConnectionRule.h"
#include "eip/EdsText.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qx
{

class TextTable;

// A configuration description that cannot be completed from its EDS file (a member whose
// parameter is missing or incomplete, an assembly that is missing, contains itself or is nested
// too deep, a description past the limits). entry is the message's text-table entry and
// arguments fill its places, the parameter or assembly named first; what() is the built-in
// English message, edsErrorMessage the message in the language of a table.
class EdsError : public Failure
{
public:
    EdsError(TextId entry, const std::vector<std::string>& arguments);
    // The parameter or assembly the message names.
    const std::string& parameter() const { return arguments().front(); }
    // A language file may give the name's place as "%s", as the described program's files do.
    std::string fill(const std::string& text, const std::vector<std::string>& arguments) const override;
};

// The message of an EDS error with the text of its entry in texts.
std::string edsErrorMessage(const EdsError& error, const TextTable& texts);

// Assemblies may hold other assemblies as members; deeper nesting than this is refused.
inline constexpr int kMaxAssemblyDepth = 8;

// True when the reference names an assembly ("Assem" and decimal digits) instead of a parameter.
bool isAssemblyRef(std::string_view ref);

// True when the members' bit sizes add up to exactly 8 times the declared size AO_SizeBit: the
// data segment is then laid out by bits.
bool usesBitLayout(const ConfigDescription& tc);

// The comma-separated fields of an assembly, parameter or enumeration entry. A double quote that
// opens a field encloses it ("" inside stands for one quote); quotes elsewhere are kept.
std::vector<std::string> splitDelimitedList(std::string_view text);

// The texts of the [Assembly] entries of the names, in one pass over the section, in the order of
// names; the empty text for a name without an entry.
std::vector<std::string> findAssemblyObjects(const EdsText& text, const std::vector<std::string>& names);

// The parameter entry and the enumeration entry of the parameter reference (each may be empty).
struct ParamEnumTexts
{
    std::string param;
    std::string enumeration;
};
ParamEnumTexts findParamEnumObject(std::string_view paramRef, const std::vector<std::string>& lines);

// The same for several references in one pass over the [Params] section; the result is in the
// order of refs. The names are found in each line at once (whatever their number and lengths),
// so the pass costs about the size of the section.
std::vector<ParamEnumTexts> findParamEnumObjects(const std::vector<std::string>& refs,
                                                 const std::vector<std::string>& lines);
std::vector<ParamEnumTexts> findParamEnumObjects(const std::vector<std::string>& refs, const EdsText& text);

// Sets AO_Name and AO_SizeBit and appends the members of the assembly entry text. Reals of the
// EDS are read with decimalSeparator (the system's, see systemDecimalSeparator). Throws EdsError
// for a member whose parameter entry is missing or has fewer than 12 fields.
void decodeAssemblyObj(ConfigDescription& tc, std::string_view assemblyEntry, const std::vector<std::string>& lines,
                       char decimalSeparator);
void decodeAssemblyObj(ConfigDescription& tc, std::string_view assemblyEntry, const EdsText& text,
                       char decimalSeparator);

// Reads FileName (when it exists) and fills the members of the entry named Format. A missing file
// or entry leaves no members; EdsError from DecodeAssemblyObj reaches the caller.
void decodeTargetConf(ConfigDescription& tc, char decimalSeparator);
// The same over lines already read.
void decodeTargetConf(ConfigDescription& tc, const std::vector<std::string>& lines, char decimalSeparator);
void decodeTargetConf(ConfigDescription& tc, const EdsText& text, char decimalSeparator);

// The data segment text of the current values: "0x" and two upper-case hex digits per byte,
// joined by ",", padded with 0x00 up to Size. A broken EDS can claim sizes of gigabytes; the text
// stops at kMaxConfigBytes bytes, far above the 510 bytes a rule may send, so the editor's check
// still rejects such a segment while nothing runs out of memory.
inline constexpr long kMaxConfigBytes = 65536;
std::string configStrData(const ConfigDescription& tc);

} // namespace qx
