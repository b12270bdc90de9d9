#include "eip/EdsAssembly.h"

#include "common/IntText.h"
#include "common/RealText.h"
#include "common/Strings.h"
#include "eip/EdsReader.h"
#include "text/ErrorText.h"
#include "text/TextTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace qx
{

std::vector<std::string> splitDelimitedList(std::string_view text)
{
    edsWork.bytesLookedAt += text.size();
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

// The number of fields splitDelimitedList finds in text, without building them.
size_t countDelimitedFields(std::string_view text)
{
    edsWork.bytesLookedAt += text.size();
    const size_t n = text.size();
    size_t i = 0, count = 0;
    while (i < n) {
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else {
            const size_t comma = text.find(',', i);
            i = comma == std::string_view::npos ? n : comma;
        }
        ++count;
        if (i < n && text[i] == ',') {
            ++i;
            if (i == n)
                ++count;
        }
    }
    return count;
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

// Finds, in one pass over a line, the names that start an entry on it: the first occurrence of
// the name is followed by a blank or "=" (the line must hold an "=", which the caller checks).
// An Aho-Corasick automaton over the names: the cost is the line's length plus the names found,
// whatever their number and lengths.
class NameMatcher
{
public:
    explicit NameMatcher(const std::vector<std::string>& names) : m_seen(names.size(), 0)
    {
        m_root.fill(0);
        m_nodes.emplace_back();
        for (size_t id = 0; id < names.size(); ++id) {
            if (names[id].empty())
                continue; // an empty name starts nothing
            int node = 0;
            for (char ch : names[id]) {
                const auto c = static_cast<unsigned char>(ch);
                int child = childOf(node, c);
                if (child == 0) {
                    child = static_cast<int>(m_nodes.size());
                    m_nodes.emplace_back();
                    if (node == 0)
                        m_root[c] = child;
                    else
                        m_nodes[static_cast<size_t>(node)].next.emplace_back(c, child);
                }
                node = child;
            }
            m_nodes[static_cast<size_t>(node)].name = static_cast<int>(id);
        }
        // Failure and output links, breadth first.
        std::vector<int> queue;
        for (int c = 0; c < 256; ++c)
            if (m_root[static_cast<size_t>(c)] != 0)
                queue.push_back(m_root[static_cast<size_t>(c)]);
        for (size_t q = 0; q < queue.size(); ++q) {
            const int u = queue[q];
            for (const auto& [c, v] : m_nodes[static_cast<size_t>(u)].next) {
                int f = m_nodes[static_cast<size_t>(u)].fail;
                while (f != 0 && childOf(f, c) == 0)
                    f = m_nodes[static_cast<size_t>(f)].fail;
                const int target = childOf(f, c);
                Node& nv = m_nodes[static_cast<size_t>(v)];
                nv.fail = target == v ? 0 : target;
                const Node& nf = m_nodes[static_cast<size_t>(nv.fail)];
                nv.output = nf.name >= 0 ? nv.fail : nf.output;
                queue.push_back(v);
            }
        }
    }

    template <typename Found> void startingNames(std::string_view line, Found&& found)
    {
        ++m_stamp;
        int state = 0;
        uint64_t steps = line.size(); // a byte looked at, and each step back along a failure link
        for (size_t i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line[i]);
            for (; state != 0 && childOf(state, c) == 0; ++steps)
                state = m_nodes[static_cast<size_t>(state)].fail;
            state = childOf(state, c);
            const Node& n = m_nodes[static_cast<size_t>(state)];
            for (int t = n.name >= 0 ? state : n.output; t > 0; t = m_nodes[static_cast<size_t>(t)].output) {
                const auto id = static_cast<size_t>(m_nodes[static_cast<size_t>(t)].name);
                // Seen before on this line: so were the shorter names ending inside it.
                if (m_seen[id] == m_stamp)
                    break;
                m_seen[id] = m_stamp;
                const size_t after = i + 1;
                if (after < line.size() && (line[after] == ' ' || line[after] == '='))
                    found(id);
            }
        }
        edsWork.bytesLookedAt += steps;
    }

private:
    struct Node
    {
        std::vector<std::pair<unsigned char, int>> next; // children below the root, few each
        int fail = 0;
        int name = -1;   // the name ending here
        int output = -1; // the nearest node on the failure chain where a name ends
    };

    int childOf(int node, unsigned char c) const
    {
        if (node == 0)
            return m_root[c];
        for (const auto& [k, v] : m_nodes[static_cast<size_t>(node)].next)
            if (k == c)
                return v;
        return 0;
    }

    std::array<int, 256> m_root;
    std::vector<Node> m_nodes;
    std::vector<uint32_t> m_seen; // the line a name was last seen on
    uint32_t m_stamp = 0;
};

// The prepared lines of the section whose title is title, up to the next section title.
template <typename Visit> void forSectionLines(const EdsText& text, std::string_view title, Visit&& visit)
{
    const size_t body = text.sectionBody(title);
    if (body == std::string_view::npos)
        return;
    EdsLines lines(text, body);
    std::string_view line;
    while (lines.next(line)) {
        if (endsSection(line) || !visit(line))
            return;
    }
}

} // namespace

std::vector<std::string> findAssemblyObjects(const EdsText& text, const std::vector<std::string>& names)
{
    std::vector<std::string> result(names.size());
    if (names.empty())
        return result;
    NameMatcher matcher(names);
    std::vector<char> started(names.size(), 0);
    std::vector<size_t> collecting, still, starting;
    size_t open = names.size(); // names whose search has not ended
    forSectionLines(text, "[Assembly]", [&](std::string_view line) {
        const bool semicolon = line.find(';') != std::string_view::npos;
        edsWork.bytesLookedAt += 2 * line.size() + collecting.size() * line.size(); // ";", "=", the copies
        still.clear();
        for (size_t k : collecting) {
            result[k] += line;
            if (semicolon)
                --open;
            else
                still.push_back(k);
        }
        collecting.swap(still);
        if (line.find('=') != std::string_view::npos) {
            starting.clear();
            matcher.startingNames(line, [&](size_t id) { starting.push_back(id); });
            for (size_t k : starting) {
                if (started[k])
                    continue;
                started[k] = 1;
                result[k] = afterEquals(line);
                if (contains(result[k], ";"))
                    --open;
                else
                    collecting.push_back(k);
            }
        }
        return open > 0;
    });
    return result;
}

namespace
{

// One pass over [Params] for a set of names. Each name keeps its own collecting state, exactly as
// if the section were searched once per name.
struct SearchState
{
    bool collecting = false;
    long lineSeen = -1; // the line this name last collected, so it is not started on it too
    std::string text;
};

// Unique names of a list, and where each entry of the list stands among them.
struct NameSet
{
    std::vector<std::string> names;
    std::vector<size_t> indexOf;

    explicit NameSet(const std::vector<std::string>& list)
    {
        std::unordered_map<std::string_view, size_t> index;
        for (const std::string& n : list) {
            const auto [it, added] = index.emplace(n, names.size());
            if (added)
                names.push_back(n);
            indexOf.push_back(it->second);
        }
    }
};

std::string enumNameOf(std::string_view paramRef)
{
    return "Enum" + std::string(paramRef.size() > 5 ? paramRef.substr(5) : std::string_view());
}

// Offers the line to every collecting name and to the names starting on it; ends says whether
// this line ends an entry.
void offerLine(std::string_view line, long lineNo, bool ends, bool hasEquals, NameMatcher& matcher,
               std::vector<SearchState>& states, std::vector<size_t>& collecting, std::vector<size_t>& scratch,
               std::vector<size_t>& starting)
{
    scratch.clear();
    for (size_t k : collecting) {
        states[k].text += line;
        states[k].lineSeen = lineNo;
        if (ends)
            states[k].collecting = false;
        else
            scratch.push_back(k);
    }
    if (hasEquals) {
        starting.clear();
        matcher.startingNames(line, [&](size_t id) { starting.push_back(id); });
        for (size_t k : starting) {
            SearchState& st = states[k];
            if (st.collecting || st.lineSeen == lineNo)
                continue;
            st.text += afterEquals(line);
            if (!ends) {
                st.collecting = true;
                scratch.push_back(k);
            }
        }
    }
    collecting.swap(scratch);
}

} // namespace

std::vector<ParamEnumTexts> findParamEnumObjects(const std::vector<std::string>& refs, const EdsText& text)
{
    std::vector<std::string> enumRefs;
    enumRefs.reserve(refs.size());
    for (const std::string& r : refs)
        enumRefs.push_back(enumNameOf(r));
    const NameSet params(refs);
    const NameSet enums(enumRefs);
    NameMatcher paramMatcher(params.names);
    NameMatcher enumMatcher(enums.names);
    std::vector<SearchState> paramStates(params.names.size());
    std::vector<SearchState> enumStates(enums.names.size());
    // Names collecting at the moment, and reused scratch lists: no allocation per line.
    std::vector<size_t> paramCollecting, enumCollecting, scratch, starting;

    const size_t body = text.sectionBody("[Params]");
    if (!refs.empty() && body != std::string_view::npos) {
        EdsLines lines(text, body);
        std::string_view line;
        long lineNo = -1;
        size_t nextEquals = 0, nextBracket = 0; // raw positions, found once per stretch
        while (true) {
            // While no entry is being collected, only a line with "=" (a start) or "[" (perhaps
            // the section's end) can change anything: the lines between are passed over.
            if (paramCollecting.empty() && enumCollecting.empty()) {
                const size_t pos = lines.position();
                if (nextEquals < pos)
                    nextEquals = text.find('=', pos);
                if (nextBracket < pos)
                    nextBracket = text.find('[', pos);
                lines.skipTo(text.lineStart(std::min(nextEquals, nextBracket), pos));
            }
            if (!lines.next(line) || endsSection(line))
                break;
            ++lineNo;
            const size_t semicolon = line.find(';');
            const bool hasEquals = line.find('=') != std::string_view::npos;
            edsWork.bytesLookedAt += 2 * line.size() + (paramCollecting.size() + enumCollecting.size()) * line.size();
            // A parameter entry ends on a line whose first ";" is its last character, an
            // enumeration on a line that holds a ";".
            offerLine(line, lineNo, semicolon != std::string_view::npos && semicolon + 1 == line.size(), hasEquals,
                      paramMatcher, paramStates, paramCollecting, scratch, starting);
            offerLine(line, lineNo, semicolon != std::string_view::npos, hasEquals, enumMatcher, enumStates,
                      enumCollecting, scratch, starting);
        }
    }

    std::vector<ParamEnumTexts> result;
    result.reserve(refs.size());
    for (size_t i = 0; i < refs.size(); ++i)
        result.push_back({paramStates[params.indexOf[i]].text, enumStates[enums.indexOf[i]].text});
    return result;
}

std::vector<ParamEnumTexts> findParamEnumObjects(const std::vector<std::string>& refs,
                                                 const std::vector<std::string>& lines)
{
    return findParamEnumObjects(refs, EdsText::fromLines(lines));
}

ParamEnumTexts findParamEnumObject(std::string_view paramRef, const std::vector<std::string>& lines)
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

// The form with its places filled: "%1" to "%9" take the argument of that number, and the first
// "%s" the first argument (the form of the older entries). A form without text is the first
// argument alone. One pass: an argument's own "%" signs stay as they are.
std::string fillEdsMessage(std::string_view form, const std::vector<std::string>& args)
{
    if (form.empty())
        return args.empty() ? std::string() : args.front();
    std::string out;
    bool firstS = true;
    for (size_t i = 0; i < form.size(); ++i) {
        if (form[i] == '%' && i + 1 < form.size()) {
            const char c = form[i + 1];
            if (c >= '1' && c <= '9' && static_cast<size_t>(c - '1') < args.size()) {
                out += args[static_cast<size_t>(c - '1')];
                ++i;
                continue;
            }
            if (c == 's' && firstS && !args.empty()) {
                out += args.front();
                firstS = false;
                ++i;
                continue;
            }
        }
        out += form[i];
    }
    return out;
}

std::vector<std::string> withName(std::vector<std::string> arguments)
{
    if (arguments.empty())
        arguments.emplace_back();
    return arguments;
}

} // namespace

EdsError::EdsError(TextId entry, const std::vector<std::string>& arguments)
    : Failure(entry, withName(arguments), fillEdsMessage(defaultEnglishText(entry), arguments), 0)
{
}

std::string EdsError::fill(const std::string& text, const std::vector<std::string>& arguments) const
{
    return fillEdsMessage(text, arguments);
}

std::string edsErrorMessage(const EdsError& error, const TextTable& texts)
{
    return failureMessage(error, texts);
}

namespace
{

[[noreturn]] void refuse(TextId entry, const std::string& name)
{
    throw EdsError(entry, {name});
}

// The fields of an assembly entry, refused before they are built when they hold more members
// than a description may (a million padding members would otherwise be a million strings).
std::vector<std::string> assemblyFields(const std::string& entry, const std::string& name)
{
    const size_t count = countDelimitedFields(entry);
    if (count > 6 && (count - 6) / 2 > kMaxDescriptionMembers)
        refuse(TextId::ErrorTooManyMembers, name);
    return splitDelimitedList(entry);
}

// Flattens the member list of an assembly entry: a member that names another assembly stands for
// that assembly's members, in their order, in its place, at any depth up to kMaxAssemblyDepth.
// The entries are found level by level, each level in one pass over [Assembly]. Before anything
// is expanded, every assembly's member count and nesting height are worked out once, so that a
// description past the limits is refused without being built, and assemblies without members
// (or used many times) cost nothing more than their entry.
class MemberExpander
{
public:
    MemberExpander(const EdsText& text, std::string top) : m_text(text), m_top(std::move(top)) {}

    void expand(const std::vector<std::string>& topFields, std::vector<ConfigMember>& out)
    {
        m_topEntry = parse(topFields, m_top);
        findLevels();
        // Member count, nesting and cycles, in member order: the first fault is the one the
        // expansion would meet first.
        std::vector<std::string> chain{m_top};
        const Info top = measure(m_topEntry, chain, 0);
        if (top.members > kMaxDescriptionMembers)
            refuse(TextId::ErrorTooManyMembers, m_top);
        emit(m_topEntry, {}, out);
    }

private:
    struct Pair
    {
        std::string bits;
        std::string ref;
        bool nested = false;
    };
    struct Entry
    {
        bool found = false;
        std::string group;
        std::vector<Pair> pairs;
    };
    struct Info
    {
        size_t members = 0; // saturates above kMaxDescriptionMembers
        int height = 0;     // levels of nesting below the assembly
    };

    static Entry parse(const std::vector<std::string>& f, const std::string& ref)
    {
        Entry e;
        e.found = true;
        e.group = f.empty() || trim(f[0]).empty() ? ref : trim(f[0]);
        if (f.size() > 6 && (f.size() - 6) / 2 > kMaxDescriptionMembers)
            refuse(TextId::ErrorTooManyMembers, ref);
        for (size_t k = 0; 7 + 2 * k < f.size(); ++k) {
            Pair p{trim(f[6 + 2 * k]), trim(f[7 + 2 * k])};
            p.nested = isAssemblyRef(p.ref);
            e.pairs.push_back(std::move(p));
        }
        return e;
    }

    // The entries of every assembly reachable within the depth limit.
    void findLevels()
    {
        std::vector<std::string> level;
        auto collect = [&](const Entry& e) {
            for (const Pair& p : e.pairs)
                if (p.nested && p.ref != m_top && m_entries.emplace(p.ref, Entry{}).second)
                    level.push_back(p.ref);
        };
        collect(m_topEntry);
        for (int depth = 1; depth <= kMaxAssemblyDepth && !level.empty(); ++depth) {
            const std::vector<std::string> names = std::move(level);
            level.clear();
            const std::vector<std::string> texts = findAssemblyObjects(m_text, names);
            for (size_t k = 0; k < names.size(); ++k) {
                if (texts[k].empty())
                    continue;
                Entry& e = m_entries[names[k]];
                e = parse(assemblyFields(withoutSemicolon(trim(texts[k])), names[k]), names[k]);
                collect(e);
            }
        }
    }

    const Entry& entryOf(const std::string& ref) const
    {
        if (ref == m_top)
            return m_topEntry;
        static const Entry missing;
        const auto it = m_entries.find(ref);
        return it == m_entries.end() ? missing : it->second;
    }

    Info measure(const Entry& e, std::vector<std::string>& chain, int depth)
    {
        Info info;
        for (const Pair& p : e.pairs) {
            ++edsWork.membersWalked;
            if (!p.nested) {
                info.members = std::min(info.members + 1, kMaxDescriptionMembers + 1);
                continue;
            }
            for (const std::string& c : chain)
                if (c == p.ref)
                    refuse(TextId::ErrorAssemblyCycle, p.ref);
            if (depth + 1 > kMaxAssemblyDepth)
                refuse(TextId::ErrorAssemblyTooDeep, p.ref);
            Info child;
            const auto known = m_info.find(p.ref);
            if (known != m_info.end() && depth + 1 + known->second.height <= kMaxAssemblyDepth) {
                child = known->second;
            } else {
                // First visit, or one deeper than before: walk it (and meet its fault, if any).
                const Entry& ce = entryOf(p.ref);
                if (!ce.found)
                    refuse(TextId::ErrorAssemblyNotFound, p.ref);
                chain.push_back(p.ref);
                child = measure(ce, chain, depth + 1);
                chain.pop_back();
                m_info[p.ref] = child;
            }
            info.members = std::min(info.members + child.members, kMaxDescriptionMembers + 1);
            info.height = std::max(info.height, child.height + 1);
        }
        return info;
    }

    void emit(const Entry& e, const std::string& group, std::vector<ConfigMember>& out) const
    {
        for (const Pair& p : e.pairs) {
            ++edsWork.membersWalked;
            if (p.nested) {
                const auto info = m_info.find(p.ref);
                if (info != m_info.end() && info->second.members > 0)
                    emit(entryOf(p.ref), entryOf(p.ref).group, out);
                continue;
            }
            ConfigMember m;
            m.BitSize = p.bits;
            m.ParamName = p.ref;
            m.Group = group;
            out.push_back(std::move(m));
        }
    }

    const EdsText& m_text;
    std::string m_top;
    Entry m_topEntry;
    std::unordered_map<std::string, Entry> m_entries;
    std::unordered_map<std::string, Info> m_info;
};

} // namespace

void decodeAssemblyObj(ConfigDescription& tc, std::string_view assemblyEntry, const EdsText& text,
                       char decimalSeparator)
{
    const std::string top = tc.Format.empty() ? std::string("Assembly") : tc.Format;
    const std::vector<std::string> f = assemblyFields(withoutSemicolon(trim(assemblyEntry)), top);
    if (f.size() <= 6)
        return;
    tc.aoName = f[0];
    tc.aoSizeBit = f[2];
    const size_t first = tc.ListParamObject.size();
    MemberExpander(text, tc.Format.empty() ? trim(f[0]) : tc.Format).expand(f, tc.ListParamObject);

    // Every distinct parameter is looked up once, all in one pass over the section.
    std::vector<std::string> refs;
    std::unordered_map<std::string, size_t> refIndex;
    for (size_t i = first; i < tc.ListParamObject.size(); ++i) {
        const std::string& r = tc.ListParamObject[i].ParamName;
        if (!r.empty() && refIndex.emplace(r, refs.size()).second)
            refs.push_back(r);
    }
    const std::vector<ParamEnumTexts> found = findParamEnumObjects(refs, text);

    std::unordered_map<std::string, size_t> firstMember;
    for (size_t i = first; i < tc.ListParamObject.size(); ++i) {
        ConfigMember& m = tc.ListParamObject[i];
        if (m.ParamName.empty()) {
            m.Empty = true;
            m.DataSizeByte = intTextOr(m.BitSize, 0) / 8;
            continue;
        }
        const auto earlier = firstMember.find(m.ParamName);
        if (earlier != firstMember.end()) {
            const ConfigMember& src = tc.ListParamObject[earlier->second];
            m.Name = src.Name;
            m.Units = src.Units;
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
            throw EdsError(TextId::ErrorParameterNotFound, {m.ParamName, std::to_string(i + 1)});
        const std::vector<std::string> pf = splitDelimitedList(p);
        if (pf.size() < 12)
            throw EdsError(TextId::ErrorParameterTooFewFields,
                           {m.ParamName, std::to_string(i + 1), std::to_string(pf.size())});
        m.Name = pf[6];
        m.Units = trim(pf[7]);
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
            if (countDelimitedFields(n) / 2 > kMaxEnumEntries)
                refuse(TextId::ErrorTooManyEnumValues, enumNameOf(m.ParamName));
            const std::vector<std::string> ef = splitDelimitedList(n);
            for (size_t j = 0; 2 * j + 1 < ef.size(); ++j) {
                EnumEntry e;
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

void decodeAssemblyObj(ConfigDescription& tc, std::string_view assemblyEntry, const std::vector<std::string>& lines,
                       char decimalSeparator)
{
    decodeAssemblyObj(tc, assemblyEntry, EdsText::fromLines(lines), decimalSeparator);
}

void decodeTargetConf(ConfigDescription& tc, const EdsText& text, char decimalSeparator)
{
    const std::string entry = findAssemblyObjects(text, {tc.Format}).front();
    if (!entry.empty())
        decodeAssemblyObj(tc, entry, text, decimalSeparator);
}

void decodeTargetConf(ConfigDescription& tc, const std::vector<std::string>& lines, char decimalSeparator)
{
    decodeTargetConf(tc, EdsText::fromLines(lines), decimalSeparator);
}

void decodeTargetConf(ConfigDescription& tc, char decimalSeparator)
{
    decodeTargetConf(tc, EdsText::readFile(tc.FileName), decimalSeparator);
}

bool usesBitLayout(const ConfigDescription& tc)
{
    const std::optional<int64_t> declared = intText64(trim(tc.aoSizeBit));
    if (!declared || *declared <= 0 || *declared > kMaxConfigBytes || tc.ListParamObject.empty())
        return false;
    int64_t bits = 0;
    for (const ConfigMember& m : tc.ListParamObject) {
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
std::vector<uint8_t> valueBytes(const ConfigMember& m, long limit)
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
std::vector<uint8_t> bitLayout(const ConfigDescription& tc)
{
    const int64_t declared = intText64Or(trim(tc.aoSizeBit), 0);
    std::vector<uint8_t> out(static_cast<size_t>(declared), 0);
    int64_t offset = 0;
    for (const ConfigMember& m : tc.ListParamObject) {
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

std::string configStrData(const ConfigDescription& tc)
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
        for (const ConfigMember& m : tc.ListParamObject)
            for (uint8_t b : valueBytes(m, kMaxConfigBytes))
                add(b);
    }
    const int32_t size = intTextOr(tc.Size, -1);
    while (count < size && count < kMaxConfigBytes)
        add(0);
    return text;
}

} // namespace qx
