#include "eip/EdsAssembly.h"

#include "common/IntText.h"
#include "common/RealText.h"
#include "common/Strings.h"
#include "eip/EdsReader.h"
#include "text/TextTable.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <unordered_map>

namespace qx
{

std::vector<std::string> Split_Delimited_List(std::string_view text)
{
    std::vector<std::string> fields;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        std::string field;
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            size_t comma = text.find(',', i);
            if (comma == std::string_view::npos)
                comma = n;
            field.assign(text.substr(i, comma - i));
            i = comma;
        }
        fields.push_back(std::move(field));
        if (i < n && text[i] == ',') {
            ++i;
            if (i == n)
                fields.emplace_back();
        }
    }
    return fields;
}

namespace
{

// The entry of name starts on a line that holds name followed by a blank or "=" at its first
// occurrence, and an "=" somewhere.
bool startsEntry(std::string_view line, std::string_view name)
{
    const size_t at = line.find(name);
    if (at == std::string_view::npos)
        return false;
    const size_t after = at + name.size();
    if (after >= line.size() || (line[after] != ' ' && line[after] != '='))
        return false;
    return line.find('=') != std::string_view::npos;
}

std::string afterEquals(std::string_view line)
{
    return trim(line.substr(line.find('=') + 1));
}

// [Params] and [Assembly] end at the next section title. A bracket inside a value (a help string
// such as "TimeBase [ms]") does not end them.
bool endsSection(std::string_view line)
{
    return !line.empty() && line.front() == '[';
}

// An entry text without its closing ";".
std::string withoutSemicolon(std::string text)
{
    if (!text.empty() && text.back() == ';') {
        text.pop_back();
        text = trim(text);
    }
    return text;
}

} // namespace

std::string Find_Assembly_Object(const std::vector<std::string>& lines, std::string_view format)
{
    bool inSection = false;
    bool collecting = false;
    std::string result;
    for (const std::string& line : lines) {
        if (!inSection) {
            if (contains(line, "[Assembly]"))
                inSection = true;
            continue;
        }
        if (endsSection(line))
            break;
        if (collecting) {
            result += line;
            if (contains(line, ";"))
                break;
        } else if (!format.empty() && startsEntry(line, format)) {
            result = afterEquals(line);
            collecting = true;
            if (contains(result, ";"))
                break;
        }
    }
    return result;
}

namespace
{

// One pass over [Params] for a set of names. Each name keeps its own collecting state, exactly as
// if the section were searched once per name; the candidate names of a line are looked up at the
// blanks and "=" that could follow them, so the pass costs about the size of the section.
class ParamSearch
{
public:
    struct State
    {
        bool collecting = false;
        long lineSeen = -1; // the line this name last collected, so it is not started on it too
        std::string text;
    };

    void addName(const std::string& name)
    {
        if (m_index.count(name))
            return;
        m_index.emplace(name, m_names.size());
        m_names.push_back(name);
        m_lengths.insert(name.size());
    }
    size_t indexOf(const std::string& name) const { return m_index.at(name); }
    size_t size() const { return m_names.size(); }

    // The names that start an entry on this line.
    void startingNames(std::string_view line, std::vector<size_t>& out) const
    {
        out.clear();
        if (line.find('=') == std::string_view::npos)
            return;
        for (size_t p = 0; p < line.size(); ++p) {
            if (line[p] != ' ' && line[p] != '=')
                continue;
            for (size_t len : m_lengths) {
                if (len > p)
                    break;
                const std::string_view candidate = line.substr(p - len, len);
                const auto it = m_index.find(std::string(candidate));
                if (it != m_index.end() && line.find(candidate) == p - len)
                    out.push_back(it->second);
            }
        }
    }

private:
    std::vector<std::string> m_names;
    std::unordered_map<std::string, size_t> m_index;
    std::set<size_t> m_lengths;
};

std::string enumNameOf(std::string_view paramRef)
{
    return "Enum" + std::string(paramRef.size() > 5 ? paramRef.substr(5) : std::string_view());
}

} // namespace

std::vector<ParamEnumTexts> findParamEnumObjects(const std::vector<std::string>& refs,
                                                 const std::vector<std::string>& lines)
{
    ParamSearch params;
    ParamSearch enums;
    for (const std::string& r : refs) {
        params.addName(r);
        enums.addName(enumNameOf(r));
    }
    std::vector<ParamSearch::State> paramStates(params.size());
    std::vector<ParamSearch::State> enumStates(enums.size());
    // Names collecting at the moment; entries are short, so these lists stay small.
    std::vector<size_t> paramCollecting;
    std::vector<size_t> enumCollecting;
    std::vector<size_t> starting;

    bool inSection = false;
    long lineNo = -1;
    for (const std::string& line : lines) {
        ++lineNo;
        if (!inSection) {
            if (contains(line, "[Params]")) {
                inSection = true;
                for (size_t k : paramCollecting)
                    paramStates[k].collecting = false;
                for (size_t k : enumCollecting)
                    enumStates[k].collecting = false;
                paramCollecting.clear();
                enumCollecting.clear();
            }
            continue;
        }
        if (endsSection(line))
            break;

        // Parameter part: the entry ends on a line whose first ";" is its last character.
        const size_t semicolon = line.find(';');
        const bool paramEnds = semicolon != std::string::npos && semicolon + 1 == line.size();
        std::vector<size_t> stillCollecting;
        for (size_t k : paramCollecting) {
            paramStates[k].text += line;
            paramStates[k].lineSeen = lineNo;
            if (paramEnds)
                paramStates[k].collecting = false;
            else
                stillCollecting.push_back(k);
        }
        params.startingNames(line, starting);
        for (size_t k : starting) {
            ParamSearch::State& st = paramStates[k];
            if (st.collecting || st.lineSeen == lineNo)
                continue;
            st.text += afterEquals(line);
            if (!paramEnds) {
                st.collecting = true;
                stillCollecting.push_back(k);
            }
        }
        paramCollecting.swap(stillCollecting);

        // Enumeration part: the entry ends on a line that holds a ";".
        const bool enumEnds = semicolon != std::string::npos;
        stillCollecting.clear();
        for (size_t k : enumCollecting) {
            enumStates[k].text += line;
            enumStates[k].lineSeen = lineNo;
            if (enumEnds)
                enumStates[k].collecting = false;
            else
                stillCollecting.push_back(k);
        }
        enums.startingNames(line, starting);
        for (size_t k : starting) {
            ParamSearch::State& st = enumStates[k];
            if (st.collecting || st.lineSeen == lineNo)
                continue;
            st.text += afterEquals(line);
            if (!enumEnds) {
                st.collecting = true;
                stillCollecting.push_back(k);
            }
        }
        enumCollecting.swap(stillCollecting);
    }

    std::vector<ParamEnumTexts> result;
    result.reserve(refs.size());
    for (const std::string& r : refs)
        result.push_back({paramStates[params.indexOf(r)].text, enumStates[enums.indexOf(enumNameOf(r))].text});
    return result;
}

ParamEnumTexts find_Param_Enum_Object(std::string_view paramRef, const std::vector<std::string>& lines)
{
    return findParamEnumObjects({std::string(paramRef)}, lines).front();
}

bool isAssemblyRef(std::string_view ref)
{
    if (ref.size() <= 5 || ref.substr(0, 5) != "Assem")
        return false;
    for (char c : ref.substr(5))
        if (c < '0' || c > '9')
            return false;
    return true;
}

namespace
{

// The built-in text of entry with its "%s" replaced by name.
std::string entryMessage(int entry, std::string_view name)
{
    for (const auto& [n, text] : defaultEnglishTexts()) {
        if (n != entry)
            continue;
        std::string s = text;
        const size_t at = s.find("%s");
        if (at != std::string::npos)
            s.replace(at, 2, name);
        return s;
    }
    return std::string(name);
}

[[noreturn]] void refuse(int entry, const std::string& name)
{
    throw EdsError(entryMessage(entry, name), name, entry);
}

// Flattens the member list of an assembly entry: a member that names another assembly stands for
// that assembly's members, in their order, in its place, at any depth up to kMaxAssemblyDepth.
class MemberExpander
{
public:
    MemberExpander(const std::vector<std::string>& lines, std::vector<TTC_ParamObj>& out, size_t first, std::string top)
        : m_lines(lines), m_out(out), m_first(first), m_top(std::move(top))
    {
        m_chain.push_back(m_top);
    }

    void expand(const std::vector<std::string>& f, const std::string& group, int depth)
    {
        if (f.size() > 6 && (f.size() - 6) / 2 > kMaxMembers)
            refuse(1305, m_chain.back());
        for (size_t k = 0; 7 + 2 * k < f.size(); ++k) {
            std::string bits = trim(f[6 + 2 * k]);
            std::string ref = trim(f[7 + 2 * k]);
            if (isAssemblyRef(ref)) {
                nested(ref, depth);
                continue;
            }
            if (m_out.size() - m_first >= kMaxMembers)
                refuse(1305, m_top);
            TTC_ParamObj m;
            m.BitSize = std::move(bits);
            m.ParamName = std::move(ref);
            m.Group = group;
            m_out.push_back(std::move(m));
        }
    }

private:
    void nested(const std::string& ref, int depth)
    {
        for (const std::string& c : m_chain)
            if (c == ref)
                refuse(1301, ref);
        if (depth + 1 > kMaxAssemblyDepth)
            refuse(1302, ref);
        auto it = m_entries.find(ref);
        if (it == m_entries.end())
            it = m_entries.emplace(ref, Find_Assembly_Object(m_lines, ref)).first;
        if (it->second.empty())
            refuse(1303, ref);
        const std::vector<std::string> nf = Split_Delimited_List(withoutSemicolon(trim(it->second)));
        const std::string group = nf.empty() || trim(nf[0]).empty() ? ref : trim(nf[0]);
        m_chain.push_back(ref);
        expand(nf, group, depth + 1);
        m_chain.pop_back();
    }

    const std::vector<std::string>& m_lines;
    std::vector<TTC_ParamObj>& m_out;
    size_t m_first;
    std::string m_top;
    std::vector<std::string> m_chain;                       // the assemblies being expanded, outermost first
    std::unordered_map<std::string, std::string> m_entries; // entry texts already found
};

} // namespace

void DecodeAssemblyObj(TTargetConfig& tc, std::string_view assemblyEntry, const std::vector<std::string>& lines,
                       char decimalSeparator)
{
    const std::vector<std::string> f = Split_Delimited_List(withoutSemicolon(trim(assemblyEntry)));
    if (f.size() <= 6)
        return;
    tc.AO_Name = f[0];
    tc.AO_SizeBit = f[2];
    const size_t first = tc.ListParamObject.size();
    MemberExpander(lines, tc.ListParamObject, first, tc.Format.empty() ? trim(f[0]) : tc.Format).expand(f, {}, 0);

    // Every distinct parameter is looked up once, all in one pass over the section.
    std::vector<std::string> refs;
    std::unordered_map<std::string, size_t> refIndex;
    for (size_t i = first; i < tc.ListParamObject.size(); ++i) {
        const std::string& r = tc.ListParamObject[i].ParamName;
        if (!r.empty() && refIndex.emplace(r, refs.size()).second)
            refs.push_back(r);
    }
    const std::vector<ParamEnumTexts> found = findParamEnumObjects(refs, lines);

    std::unordered_map<std::string, size_t> firstMember;
    for (size_t i = first; i < tc.ListParamObject.size(); ++i) {
        TTC_ParamObj& m = tc.ListParamObject[i];
        if (m.ParamName.empty()) {
            m.Empty = true;
            m.DataSizeByte = intTextOr(m.BitSize, 0) / 8;
            continue;
        }
        const auto earlier = firstMember.find(m.ParamName);
        if (earlier != firstMember.end()) {
            const TTC_ParamObj& src = tc.ListParamObject[earlier->second];
            m.Name = src.Name;
            m.DataSizeByte = src.DataSizeByte;
            m.DataType = src.DataType;
            m.Min = src.Min;
            m.Max = src.Max;
            m.Default = src.Default;
            m.Value = src.Value;
            m.MinReal = src.MinReal;
            m.MaxReal = src.MaxReal;
            m.DefaultReal = src.DefaultReal;
            m.ValueReal = src.ValueReal;
            m.Enum = src.Enum;
            m.ListEnum = src.ListEnum;
            m.EnumString = src.EnumString;
            continue;
        }
        firstMember.emplace(m.ParamName, i);

        const ParamEnumTexts& texts = found[refIndex.at(m.ParamName)];
        const std::string p = withoutSemicolon(texts.param);
        const std::string n = withoutSemicolon(texts.enumeration);
        if (p.empty())
            throw EdsError("Error! Parameter " + m.ParamName + " of member " + std::to_string(i + 1) +
                               " not found in the EDS file",
                           m.ParamName);
        const std::vector<std::string> pf = Split_Delimited_List(p);
        if (pf.size() < 12)
            throw EdsError("Error! Parameter " + m.ParamName + " of member " + std::to_string(i + 1) + " has " +
                               std::to_string(pf.size()) + " fields instead of at least 12",
                           m.ParamName);
        m.Name = pf[6];
        if (!trim(pf[5]).empty())
            m.DataSizeByte = intTextOr(trim(pf[5]), 0);
        if (!trim(pf[4]).empty())
            m.DataType = intTextOr(trim(pf[4]), 0);
        if (m.isReal()) {
            double* reals[] = {&m.MinReal, &m.MaxReal, &m.DefaultReal};
            for (int k = 0; k < 3; ++k)
                if (!trim(pf[9 + k]).empty())
                    *reals[k] = readRealText(pf[9 + k], decimalSeparator, 0);
            m.ValueReal = m.DefaultReal;
            m.Min = m.Max = m.Default = m.Value = 0;
        } else {
            int64_t* ints[] = {&m.Min, &m.Max, &m.Default};
            for (int k = 0; k < 3; ++k)
                if (!trim(pf[9 + k]).empty())
                    *ints[k] = intText64Or(trim(pf[9 + k]), 0);
            m.Value = m.Default;
            m.MinReal = m.MaxReal = m.DefaultReal = m.ValueReal = 0;
        }
        m.ListEnum.clear();
        m.EnumString.clear();
        if (!n.empty()) {
            m.Enum = true;
            const std::vector<std::string> ef = Split_Delimited_List(n);
            if (ef.size() / 2 > kMaxEnumEntries)
                refuse(1306, enumNameOf(m.ParamName));
            for (size_t j = 0; 2 * j + 1 < ef.size(); ++j) {
                TTC_EnumObj e;
                e.Value = intTextOr(trim(ef[2 * j]), 0);
                e.Description = trim(ef[2 * j + 1]);
                m.EnumString.push_back(e.Description);
                m.ListEnum.push_back(std::move(e));
            }
        } else {
            m.Enum = false;
        }
    }
}

void DecodeTargetConf(TTargetConfig& tc, const std::vector<std::string>& lines, char decimalSeparator)
{
    const std::string entry = Find_Assembly_Object(lines, tc.Format);
    if (!entry.empty())
        DecodeAssemblyObj(tc, entry, lines, decimalSeparator);
}

void DecodeTargetConf(TTargetConfig& tc, char decimalSeparator)
{
    DecodeTargetConf(tc, readEdsLines(tc.FileName), decimalSeparator);
}

bool usesBitLayout(const TTargetConfig& tc)
{
    const std::optional<int64_t> declared = intText64(trim(tc.AO_SizeBit));
    if (!declared || *declared <= 0 || *declared > kMaxConfigBytes || tc.ListParamObject.empty())
        return false;
    int64_t bits = 0;
    for (const TTC_ParamObj& m : tc.ListParamObject) {
        const std::optional<int64_t> b = intText64(m.BitSize);
        if (!b || *b < 0 || *b > 8 * kMaxConfigBytes)
            return false;
        bits += *b;
    }
    return bits == 8 * *declared;
}

namespace
{

// The bytes a member contributes in the byte layout: the IEEE bytes of a real, else DataSizeByte
// bytes of Value (bytes beyond the eighth are 0).
std::vector<uint8_t> valueBytes(const TTC_ParamObj& m, long limit)
{
    std::vector<uint8_t> bytes;
    if (m.DataType == 202) {
        const float f = static_cast<float>(m.ValueReal);
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<uint8_t>(bits >> (8 * k)));
    } else if (m.DataType == 203) {
        uint64_t bits = 0;
        std::memcpy(&bits, &m.ValueReal, sizeof bits);
        for (int k = 0; k < 8; ++k)
            bytes.push_back(static_cast<uint8_t>(bits >> (8 * k)));
    } else {
        const uint64_t v = static_cast<uint64_t>(m.Value);
        for (int32_t k = 0; k < m.DataSizeByte && k < limit; ++k)
            bytes.push_back(k < 8 ? static_cast<uint8_t>(v >> (8 * k)) : 0);
    }
    return bytes;
}

// The bit layout: members follow each other from bit 0 of byte 0, each taking its bit size and
// holding the low bits of its value bytes (an integer of unknown size its low bits of Value),
// then zeros. The caller has checked that the sizes add up to the declared size.
std::vector<uint8_t> bitLayout(const TTargetConfig& tc)
{
    const int64_t declared = intText64Or(trim(tc.AO_SizeBit), 0);
    std::vector<uint8_t> out(static_cast<size_t>(declared), 0);
    int64_t offset = 0;
    for (const TTC_ParamObj& m : tc.ListParamObject) {
        const int64_t bits = intText64Or(m.BitSize, 0);
        if (!m.Empty) {
            std::vector<uint8_t> v = valueBytes(m, static_cast<long>((bits + 7) / 8));
            if (!m.isReal() && m.DataSizeByte <= 0) {
                const uint64_t value = static_cast<uint64_t>(m.Value);
                for (int k = 0; k < 8; ++k)
                    v.push_back(static_cast<uint8_t>(value >> (8 * k)));
            }
            const int64_t valueBits = std::min<int64_t>(bits, 8 * static_cast<int64_t>(v.size()));
            for (int64_t k = 0; k < valueBits; ++k) {
                if ((v[static_cast<size_t>(k / 8)] >> (k % 8)) & 1) {
                    const int64_t at = offset + k;
                    out[static_cast<size_t>(at / 8)] |= static_cast<uint8_t>(1u << (at % 8));
                }
            }
        }
        offset += bits;
    }
    return out;
}

} // namespace

std::string GetConfigStrData(const TTargetConfig& tc)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    long count = 0;
    auto add = [&](uint8_t b) {
        if (count >= kMaxConfigBytes)
            return;
        if (count > 0)
            text += ',';
        text += "0x";
        text += hex[b >> 4];
        text += hex[b & 15];
        ++count;
    };
    if (usesBitLayout(tc)) {
        for (uint8_t b : bitLayout(tc))
            add(b);
    } else {
        for (const TTC_ParamObj& m : tc.ListParamObject)
            for (uint8_t b : valueBytes(m, kMaxConfigBytes))
                add(b);
    }
    const int32_t size = intTextOr(tc.Size, -1);
    while (count < size && count < kMaxConfigBytes)
        add(0);
    return text;
}

} // namespace qx
