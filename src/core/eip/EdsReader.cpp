#include "eip/EdsReader.h"

#include "common/Errors.h"
#include "common/IntText.h"
#include "common/Path.h"
#include "common/Strings.h"
#include "common/TextDecode.h"
#include "common/TextId.h"
#include "eip/EdsAssembly.h"
#include "eip/EdsText.h"

#include <algorithm>
#include <map>

namespace qx
{

std::string prepareEdsLine(std::string_view line)
{
    return std::string(prepareEdsLineView(line));
}

std::vector<std::string> prepareEdsLines(std::string_view text)
{
    std::vector<std::string> lines;
    EdsLines cursor(text);
    std::string_view line;
    while (cursor.next(line))
        lines.emplace_back(line);
    return lines;
}

void EdsReader::clear()
{
    VendCode = 0;
    ProdType = 0;
    ProdCode = 0;
    MajRev = 0;
    MinRev = 0;
    ProdName.clear();
    VendName.clear();
    ProdTypeStr.clear();
    connectionList.clear();
}

void requireEdsText(const EdsText& text, const std::string& shown)
{
    const std::string_view t = text.text();
    if (text.find('\0', 0) < t.size())
        throw WrongKindError(TextId::ErrorNotEdsNotText, {shown});
    // A section title is a line that starts with "[" once trimmed; a text without one has no
    // sections, whatever else it holds.
    bool sections = false;
    for (size_t at = text.nextLineWith('[', 0); at < t.size(); at = text.nextLineWith('[', at)) {
        std::string_view line;
        EdsLines lines(text, at);
        if (!lines.next(line))
            break;
        if (startsWith(line, "[")) {
            sections = true;
            break;
        }
        at = lines.position();
    }
    if (!sections)
        throw WrongKindError(TextId::ErrorNotEdsNoSections, {shown});
    if (text.nextLineContaining("[Device]", 0) >= t.size())
        throw WrongKindError(TextId::ErrorNotEdsNoDevice, {shown});
}

std::string edsDisplayText(std::string_view text)
{
    std::string t = trim(text);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"')
        t = trim(std::string_view(t).substr(1, t.size() - 2));
    return t;
}

void EdsReader::readEdsFile(const std::filesystem::path& path)
{
    clear();
    Text.reset();
    const bool present = presentFile(path);
    auto text = std::make_shared<EdsText>(EdsText::readFile(path));
    // A file that is there but holds no EDS text is refused, not read as a device without
    // identity or connections.
    if (present)
        requireEdsText(*text, pathToUtf8(path));
    readConnections(*text);
    Text = std::move(text);
}

void EdsReader::readConnections(const std::vector<std::string>& lines)
{
    readConnections(EdsText::fromLines(lines));
}

void EdsReader::readConnections(const EdsText& text)
{
    clear();
    bool inDevice = false;
    bool inConnections = false;
    std::string upper; // reused: no allocation per line
    // The entry being collected grows by appending only, so long entries stay linear.
    std::string pending;
    // Entries are decoded after the pass: a path may refer to parameters of [Params], which can
    // stand anywhere in the file.
    std::vector<std::string> entries;

    EdsLines cursor(text);
    std::string_view prepared;
    // Where the next line holding a section title stands; found once per stretch.
    size_t nextDevice = 0, nextConnections = 0;
    bool searched = false;
    while (true) {
        // Outside both sections only a line holding one of the two titles can change anything:
        // the lines between are passed over without being split.
        if (!inDevice && !inConnections) {
            const size_t pos = cursor.position();
            if (!searched || nextDevice < pos)
                nextDevice = text.nextLineContaining("[Device]", pos);
            if (!searched || nextConnections < pos)
                nextConnections = text.nextLineContaining("[Connection Manager]", pos);
            searched = true;
            cursor.skipTo(std::min(nextDevice, nextConnections));
        }
        if (!cursor.next(prepared))
            break;
        if (prepared.empty())
            continue;
        std::string_view line = prepared;

        if (!inDevice) {
            if (contains(line, "[Device]"))
                inDevice = true;
        } else if (startsWith(line, "[")) {
            inDevice = false;
        } else {
            upper.assign(line);
            for (char& c : upper)
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
            line = prepareEdsLineView(upper);
            // A name keeps its letters: it is taken from the line as written.
            const auto nameOf = [prepared] {
                std::string_view value = prepared.substr(std::min(prepared.find('='), prepared.size()));
                if (!value.empty())
                    value.remove_prefix(1);
                return edsDisplayText(value.substr(0, value.find(';')));
            };
            if (startsWith(line, "PRODNAME") && ProdName.empty())
                ProdName = nameOf();
            else if (startsWith(line, "VENDNAME") && VendName.empty())
                VendName = nameOf();
            else if (startsWith(line, "PRODTYPESTR") && ProdTypeStr.empty())
                ProdTypeStr = nameOf();
            static constexpr std::string_view keys[] = {
                "VENDCODE =", "PRODTYPE =", "PRODCODE =", "MAJREV =", "MINREV ="};
            for (int k = 0; k < 5; ++k) {
                if (!contains(line, keys[k]))
                    continue;
                const int32_t v = deviceValue(line, keys[k]);
                switch (k) {
                case 0:
                    VendCode = static_cast<uint16_t>(v);
                    break;
                case 1:
                    ProdType = static_cast<uint16_t>(v);
                    break;
                case 2:
                    ProdCode = static_cast<uint16_t>(v);
                    break;
                case 3:
                    MajRev = static_cast<uint8_t>(v);
                    break;
                default:
                    MinRev = static_cast<uint8_t>(v);
                    break;
                }
                break;
            }
        }

        if (!inConnections) {
            if (contains(line, "[Connection Manager]"))
                inConnections = true;
            continue;
        }
        if (startsWith(line, "[")) {
            inConnections = false;
            if (!pending.empty()) {
                entries.push_back(std::move(pending));
                pending.clear();
            }
        } else if (startsWith(line, "Connection")) {
            if (!pending.empty())
                entries.push_back(std::move(pending));
            const size_t eq = line.find('=');
            pending = eq == std::string::npos ? std::string() : trim(line.substr(eq + 1));
        } else if (line.find('=') == std::string::npos) {
            pending += line;
        }
    }
    if (!pending.empty())
        entries.push_back(std::move(pending));

    // The parameters the paths name, all found in one pass over [Params].
    std::vector<std::string> refs;
    for (const std::string& e : entries) {
        for (size_t at = e.find("[Param"); at != std::string::npos; at = e.find("[Param", at + 1)) {
            const size_t close = e.find(']', at);
            if (close == std::string::npos)
                break;
            refs.push_back(trim(std::string_view(e).substr(at + 1, close - at - 1)));
        }
    }
    std::map<std::string, std::string, std::less<>> found;
    if (!refs.empty()) {
        const std::vector<ParamEnumTexts> texts = findParamEnumObjects(refs, text);
        for (size_t k = 0; k < refs.size(); ++k)
            found.emplace(refs[k], texts[k].param);
    }
    const ParamLookup lookup = [&found](std::string_view ref) {
        const auto it = found.find(ref);
        return it == found.end() ? std::string() : it->second;
    };
    for (const std::string& e : entries)
        decodeConnStr(e, lookup);
    resolveDataSizes(text);
}

namespace
{

bool isParamRef(std::string_view ref)
{
    if (ref.size() <= 5 || ref.substr(0, 5) != "Param")
        return false;
    return std::all_of(ref.begin() + 5, ref.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string withoutFinalSemicolon(std::string text)
{
    text = trim(text);
    if (!text.empty() && text.back() == ';')
        text.pop_back();
    return trim(text);
}

// A size a connection can carry: 0..65535 bytes (a large forward open's limit).
std::optional<uint32_t> connectionBytes(std::optional<int64_t> n)
{
    if (!n || *n < 0 || *n > 65535)
        return std::nullopt;
    return static_cast<uint32_t>(*n);
}

// The default value of a parameter entry, the value the device starts with.
std::optional<int64_t> parameterDefaultValue(const std::string& entry)
{
    const std::vector<std::string> f = splitDelimitedList(withoutFinalSemicolon(entry));
    if (f.size() < 12)
        return std::nullopt;
    return intText64(trim(f[11]));
}

std::optional<uint32_t> parameterDefault(const std::string& entry)
{
    return connectionBytes(parameterDefaultValue(entry));
}

// An RPI in microseconds: more than 0, at most what 32 bits carry.
std::optional<uint32_t> rpiMicroseconds(std::optional<int64_t> n)
{
    if (!n || *n <= 0 || *n > int64_t{0xFFFFFFFF})
        return std::nullopt;
    return static_cast<uint32_t>(*n);
}

// An assembly's size in bytes: its size field, else the bits of its members rounded up to bytes
// when every member gives its bits.
std::optional<uint32_t> assemblyBytes(const std::string& entry)
{
    const std::vector<std::string> f = splitDelimitedList(withoutFinalSemicolon(entry));
    if (f.size() < 3)
        return std::nullopt;
    if (!trim(f[2]).empty())
        return connectionBytes(intText64(trim(f[2])));
    int64_t bits = 0;
    bool any = false;
    for (size_t k = 6; k < f.size(); k += 2) {
        const std::string member = trim(f[k]);
        if (member.empty() && (k + 1 >= f.size() || trim(f[k + 1]).empty()))
            continue; // an empty last pair
        const std::optional<int64_t> b = intText64(member);
        if (!b || *b < 0 || *b > 8 * 65535)
            return std::nullopt;
        bits += *b;
        any = true;
        if (bits > 8 * 65535)
            return std::nullopt;
    }
    if (!any)
        return std::nullopt;
    return static_cast<uint32_t>((bits + 7) / 8);
}

} // namespace

void EdsReader::resolveDataSizes(const EdsText& text)
{
    std::vector<std::string> params, assemblies;
    auto wanted = [&](const std::string& size, const std::string& format) {
        if (isParamRef(size))
            params.push_back(size);
        else if (size.empty() && isAssemblyRef(format))
            assemblies.push_back(format);
    };
    for (const EdsConnection& c : connectionList) {
        wanted(c.SizeOT, c.FormatOT);
        wanted(c.SizeTO, c.FormatTO);
        for (const std::string* rpi : {&c.RpiTO, &c.RpiOT})
            if (isParamRef(*rpi))
                params.push_back(*rpi);
    }
    // Each name once: connections often share their assemblies.
    for (std::vector<std::string>* names : {&params, &assemblies}) {
        std::sort(names->begin(), names->end());
        names->erase(std::unique(names->begin(), names->end()), names->end());
    }
    std::map<std::string, std::string, std::less<>> paramEntries, assemblyEntries;
    if (!params.empty()) {
        const std::vector<ParamEnumTexts> found = findParamEnumObjects(params, text);
        for (size_t k = 0; k < params.size(); ++k)
            paramEntries.emplace(params[k], found[k].param);
    }
    if (!assemblies.empty()) {
        const std::vector<std::string> found = findAssemblyObjects(text, assemblies);
        for (size_t k = 0; k < assemblies.size(); ++k)
            assemblyEntries.emplace(assemblies[k], found[k]);
    }
    auto resolve = [&](const std::string& size, const std::string& format) -> std::optional<uint32_t> {
        if (isParamRef(size)) {
            const auto it = paramEntries.find(size);
            return it == paramEntries.end() ? std::nullopt : parameterDefault(it->second);
        }
        if (size.empty()) {
            const auto it = assemblyEntries.find(format);
            return it == assemblyEntries.end() ? std::nullopt : assemblyBytes(it->second);
        }
        return connectionBytes(intText64(size));
    };
    auto resolveRpi = [&](const std::string& rpi) -> std::optional<uint32_t> {
        if (isParamRef(rpi)) {
            const auto it = paramEntries.find(rpi);
            return it == paramEntries.end() ? std::nullopt : rpiMicroseconds(parameterDefaultValue(it->second));
        }
        return rpiMicroseconds(intText64(rpi));
    };
    for (EdsConnection& c : connectionList) {
        c.DataSizeOT = resolve(c.SizeOT, c.FormatOT);
        c.DataSizeTO = resolve(c.SizeTO, c.FormatTO);
        c.DefaultRpiUs = resolveRpi(c.RpiTO);
        if (!c.DefaultRpiUs)
            c.DefaultRpiUs = resolveRpi(c.RpiOT);
    }
}

namespace
{

// The bytes of parameter ref's default value for a connection path: little-endian, as many as
// its data size (1 when empty). False when the parameter is missing, incomplete or wider than 4.
bool parameterPathBytes(std::string_view ref, const EdsReader::ParamLookup& params, std::vector<uint8_t>& out)
{
    if (!params)
        return false;
    std::string text = trim(params(ref));
    if (!text.empty() && text.back() == ';')
        text.pop_back();
    const std::vector<std::string> f = splitDelimitedList(trim(text));
    if (f.size() < 12)
        return false;
    const std::string sizeText = trim(f[5]);
    const int64_t size = sizeText.empty() ? 1 : intText64Or(sizeText, 0);
    if (size < 1 || size > 4)
        return false;
    const uint64_t value = static_cast<uint64_t>(intText64Or(trim(f[11]), 0));
    for (int64_t k = 0; k < size; ++k)
        out.push_back(static_cast<uint8_t>(value >> (8 * k)));
    return true;
}

} // namespace

int32_t EdsReader::deviceValue(std::string_view line, std::string_view key)
{
    const size_t at = line.find(key);
    if (at == std::string_view::npos)
        return 0;
    const size_t from = at + key.size() + 1;
    if (from >= line.size())
        return 0;
    const std::string rest = trim(line.substr(from));
    const size_t semicolon = rest.find(';');
    if (semicolon == std::string::npos)
        return 0;
    return intTextOr(trim(std::string_view(rest).substr(0, semicolon)), 0);
}

std::vector<std::string> EdsReader::splitConnectionFields(std::string_view text)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (char c : text) {
        if ((c == ',' || c == ';') && !quoted) {
            fields.push_back(std::move(field));
            field.clear();
        } else {
            if (c == '"')
                quoted = !quoted;
            field += c;
        }
    }
    if (!field.empty())
        fields.push_back(std::move(field));
    return fields;
}

uint8_t EdsReader::pathByte(long index) const
{
    if (index < 0 || index >= kPathSize)
        return 0;
    return Path[static_cast<size_t>(index)];
}

uint32_t EdsReader::segmentValue(long& i, int width) const
{
    if (width == 1) {
        ++i;
        return pathByte(i);
    }
    long j = i + 1;
    if (width == 2) {
        if (j % 2 != 0)
            ++j; // pad byte: 16-bit values start on an even offset
        i = j + 1;
        return pathByte(j) + 256u * pathByte(j + 1);
    }
    if (j % 4 != 0)
        j += 4 - j % 4; // 32-bit values start on a multiple of 4
    i = j + 3;
    return pathByte(j) + (uint32_t{pathByte(j + 1)} << 8) + (uint32_t{pathByte(j + 2)} << 16) +
           (uint32_t{pathByte(j + 3)} << 24);
}

void EdsReader::readInstance(long& i, bool setOT, bool setTO, EdsConnection& conn) const
{
    uint32_t value = 1;
    switch (pathByte(i)) {
    case 0x24:
        value = segmentValue(i, 1);
        break;
    case 0x25:
        value = segmentValue(i, 2);
        break;
    case 0x26:
        value = segmentValue(i, 4);
        break;
    default:
        i = 1;
        break; // an unknown segment: the scans go on from the start of the path
    }
    if (setOT)
        conn.InstanceOT = value;
    if (setTO)
        conn.InstanceTO = value;
}

uint32_t EdsReader::readConnectionPoint(long& i) const
{
    switch (pathByte(i)) {
    case 0x2C:
        return segmentValue(i, 1);
    case 0x2D:
        return segmentValue(i, 2);
    case 0x2E:
        return segmentValue(i, 4);
    default:
        i = 1;
        return 1;
    }
}

namespace
{

bool isInstanceType(uint8_t b)
{
    return b == 0x24 || b == 0x25 || b == 0x26;
}

bool isConnPointType(uint8_t b)
{
    return b == 0x2C || b == 0x2D || b == 0x2E;
}

} // namespace

bool EdsReader::decodePath(long n, EdsConnection& conn) const
{
    long i = 0;
    switch (pathByte(0)) {
    case 0x20:
        i = 2;
        break;
    case 0x21:
        i = 4;
        break;
    case 0x22:
        i = 8;
        break;
    default:
        return false;
    }
    auto scan = [&](bool instances, bool points) {
        do {
            ++i;
        } while (!((instances && isInstanceType(pathByte(i))) || (points && isConnPointType(pathByte(i)))) && i < n);
    };

    readInstance(i, true, true, conn);
    scan(false, true);
    if (!(i + 1 < n))
        return false;
    conn.ConnPointOT = readConnectionPoint(i);
    scan(true, true);
    if (!(i + 1 < n))
        return false;
    if (isInstanceType(pathByte(i))) {
        readInstance(i, false, true, conn);
        scan(false, true);
        if (!(i + 1 < n))
            return false;
    }
    conn.ConnPointTO = readConnectionPoint(i);
    return true;
}

void EdsReader::decodeConnStr(std::string_view entry, const ParamLookup& paramLookup)
{
    try {
        const std::vector<std::string> f = splitConnectionFields(entry);
        if (f.size() < 15)
            return;
        EdsConnection conn;
        const int32_t params = intTextOr(trim(f[1]), -1);
        conn.DimHeaderOT = static_cast<uint8_t>((params >> 8) & 7);
        conn.DimHeaderTO = static_cast<uint8_t>((params >> 12) & 7);
        conn.RpiOT = trim(f[2]);
        conn.RpiTO = trim(f[5]);
        conn.SizeOT = trim(f[3]);
        conn.FormatOT = trim(f[4]);
        conn.SizeTO = trim(f[6]);
        conn.FormatTO = trim(f[7]);
        conn.TargetConfSize = trim(f[10]);
        conn.TargetConfFormat = trim(f[11]);
        conn.ConnName = trim(f[12]);
        conn.HelpStr = trim(f[13]);

        std::string pathText;
        for (char c : f[14])
            if (c != '"')
                pathText += c;
        pathText = trim(pathText);

        Path.fill(0);
        long n = 0;
        size_t start = 0;
        while (start <= pathText.size()) {
            size_t blank = pathText.find(' ', start);
            if (blank == std::string::npos)
                blank = pathText.size();
            const std::string piece = trim(std::string_view(pathText).substr(start, blank - start));
            start = blank + 1;
            std::vector<uint8_t> bytes;
            if (piece.size() > 2 && piece.front() == '[' && piece.back() == ']') {
                // The connection point (or another value) is chosen by a parameter.
                if (!parameterPathBytes(trim(std::string_view(piece).substr(1, piece.size() - 2)), paramLookup, bytes))
                    return;
            } else {
                const auto v = intText("0x" + piece);
                if (v && *v >= 0 && *v <= 255)
                    bytes.push_back(static_cast<uint8_t>(*v));
            }
            for (uint8_t b : bytes) {
                // Bytes beyond the buffer are dropped; no device writes such a path.
                if (n < kPathSize)
                    Path[static_cast<size_t>(n)] = b;
                ++n;
            }
        }
        if (n > kPathSize)
            n = kPathSize;
        if (n < 6)
            return;
        if (!decodePath(n, conn))
            return;
        conn.ConnIndex = static_cast<int32_t>(connectionList.size()) + 1;
        connectionList.push_back(std::move(conn));
    } catch (...) {
        // A broken entry is skipped like one that yields no connection.
    }
}

} // namespace qx
