#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx
{

// One connection an adapter offers in its EDS file.
struct EdsConnection
{
    int32_t ConnIndex = 0;
    std::string ConnName;
    std::string HelpStr;
    uint8_t DimHeaderTO = 0;
    uint8_t DimHeaderOT = 0;
    uint32_t InstanceTO = 0;
    uint32_t ConnPointTO = 0;
    uint32_t InstanceOT = 0;
    uint32_t ConnPointOT = 0;
    std::string TargetConfSize;
    std::string TargetConfFormat;
    // The data size fields of the two directions as the entry writes them (a number of bytes, a
    // parameter reference such as Param3, or nothing) and the assembly each direction names.
    std::string SizeOT;
    std::string FormatOT;
    std::string SizeTO;
    std::string FormatTO;
    // The data sizes in bytes (without sequence count or real-time header): from the entry, from
    // the default value of the parameter it names, or, when the entry leaves the size out, from
    // the assembly it names (its size, else its members' bits). Nothing when the file does not say.
    std::optional<uint32_t> DataSizeOT;
    std::optional<uint32_t> DataSizeTO;
    // The RPI fields of the two directions as the entry writes them (microseconds, a parameter
    // reference, or nothing), and the default RPI in microseconds they give: T>O first, else O>T,
    // a number from the entry or the default value of the parameter it names. Nothing when
    // neither says.
    std::string RpiOT;
    std::string RpiTO;
    std::optional<uint32_t> DefaultRpiUs;
};

// A name of an EDS file as it is shown: without the double quotes that enclose it, trimmed.
std::string edsDisplayText(std::string_view text);

class EdsText;

// Refuses a text that is no EDS text (WrongKindError naming the file as shown): one that holds a
// NUL byte (a program, a disk image, zeros), has no section at all (an empty file, a text of
// another kind) or no [Device] section, which every EDS file has.
void requireEdsText(const EdsText& text, const std::string& shown);

// The line rules every reading of an EDS file shares: trimmed, and everything from the first "$"
// on is a comment (also inside a quoted string), then trimmed again.
std::string prepareEdsLine(std::string_view line);

// The prepared lines of an EDS file given as decoded text (any line ending).
std::vector<std::string> prepareEdsLines(std::string_view text);

// The device identity and the connections of one EDS file, and the working buffer the
// connection paths are decoded in.
class EdsReader
{
public:
    static constexpr int kPathSize = 1001;

    uint16_t VendCode = 0;
    uint16_t ProdType = 0;
    uint16_t ProdCode = 0;
    uint8_t MajRev = 0;
    uint8_t MinRev = 0;
    // ProdName of [Device], without its quotes; empty when the file has none.
    std::string ProdName;
    // The names [Device] gives the vendor (VendName) and the device type (ProdTypeStr), without
    // their quotes; empty when the file has none.
    std::string VendName;
    std::string ProdTypeStr;
    std::vector<EdsConnection> connectionList;
    // Bytes of the connection path being decoded, cleared before each path.
    std::array<uint8_t, kPathSize> Path{};

    // The file as read by the last readEdsFile, kept so that the import decodes the
    // chosen connection's configuration from the same reading (null before any reading).
    std::shared_ptr<const EdsText> Text;

    // readEdsFile: forgets the previous result and reads the file when it exists.
    // A missing file leaves everything empty; nothing is reported. A file that cannot be read or
    // is larger than kMaxEdsFileBytes throws FileError, one that is no EDS text WrongKindError
    // (requireEdsText).
    void readEdsFile(const std::filesystem::path& path);

    // The same over a text already read, and over prepared lines (tests feed texts directly).
    void readConnections(const EdsText& text);
    void readConnections(const std::vector<std::string>& lines);

    // The number after key in line: from the second character after the key, trimmed, up to the
    // first ";". 0 without a ";" or when it is not a number.
    static int32_t deviceValue(std::string_view line, std::string_view key);

    // Fields separated by "," or ";" outside double quotes; the quotes stay in the fields. A
    // last field is kept only when it is not empty.
    static std::vector<std::string> splitConnectionFields(std::string_view text);

    // The parameter entry text of a reference such as Param14 (empty when the file has none);
    // connection paths may hold "[Param14]" for the bytes of that parameter's default value.
    using ParamLookup = std::function<std::string(std::string_view ref)>;

    // Appends a connection to connectionList when the entry text yields one; nothing otherwise. A path
    // piece [ParamN] is replaced by the default value of parameter N, little-endian, as many
    // bytes as its data size (1 when empty); without params, or when the parameter cannot be
    // found or is wider than 4 bytes, the entry yields no connection.
    void decodeConnStr(std::string_view entry, const ParamLookup& params = {});

    // The path buffer; a read outside it gives 0.
    uint8_t pathByte(long index) const;

    // The instance at position i (the segment type): stores the value into InstanceOT and/or
    // InstanceTO of conn and leaves i on the last byte read.
    void readInstance(long& i, bool setOT, bool setTO, EdsConnection& conn) const;
    // The connection point at position i: the connection point value; i on the last byte read.
    uint32_t readConnectionPoint(long& i) const;

private:
    void clear();
    // DataSizeOT and DataSizeTO of every connection, with the parameters and assemblies they name
    // looked up in one pass each.
    void resolveDataSizes(const EdsText& text);
    bool decodePath(long n, EdsConnection& conn) const;
    // The value of an 8-, 16- or 32-bit segment at i, with the padding of the 16- and 32-bit forms.
    uint32_t segmentValue(long& i, int width) const;
};

} // namespace qx
