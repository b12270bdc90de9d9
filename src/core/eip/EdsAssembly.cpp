#include "eip/EdsAssembly.h"

#include "common/IntText.h"
#include "common/RealText.h"
#include "common/Strings.h"
#include "eip/EdsReader.h"

#include <cstring>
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

bool hasSectionBrackets(std::string_view line)
{
    return line.find('[') != std::string_view::npos && line.find(']') != std::string_view::npos;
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
        if (hasSectionBrackets(line))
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
        if (hasSectionBrackets(line))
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

void DecodeAssemblyObj(TTargetConfig& tc, std::string_view assemblyEntry, const std::vector<std::string>& lines,
                       char decimalSeparator)
{
    const std::vector<std::string> f = Split_Delimited_List(withoutSemicolon(trim(assemblyEntry)));
    if (f.size() <= 6)
        return;
    tc.AO_Name = f[0];
    tc.AO_SizeBit = f[2];
    const size_t first = tc.ListParamObject.size();
    for (size_t k = 0; 7 + 2 * k < f.size(); ++k) {
        TTC_ParamObj m;
        m.BitSize = trim(f[6 + 2 * k]);
        m.ParamName = trim(f[7 + 2 * k]);
        tc.ListParamObject.push_back(std::move(m));
    }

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
    for (const TTC_ParamObj& m : tc.ListParamObject) {
        if (m.DataType == 202) {
            const float f = static_cast<float>(m.ValueReal);
            uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            for (int k = 0; k < 4; ++k)
                add(static_cast<uint8_t>(bits >> (8 * k)));
        } else if (m.DataType == 203) {
            uint64_t bits = 0;
            std::memcpy(&bits, &m.ValueReal, sizeof bits);
            for (int k = 0; k < 8; ++k)
                add(static_cast<uint8_t>(bits >> (8 * k)));
        } else {
            const uint64_t v = static_cast<uint64_t>(m.Value);
            for (int32_t k = 0; k < m.DataSizeByte && count < kMaxConfigBytes; ++k)
                add(k < 8 ? static_cast<uint8_t>(v >> (8 * k)) : 0);
        }
    }
    const int32_t size = intTextOr(tc.Size, -1);
    while (count < size && count < kMaxConfigBytes)
        add(0);
    return text;
}

} // namespace qx
