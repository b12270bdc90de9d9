#include "common/Xml.h"

#include "common/Errors.h"
#include "common/TextDecode.h"

#include <sstream>

namespace qx
{

unsigned xmlParseOptions()
{
    return pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;
}

namespace
{
void throwParseError(const pugi::xml_parse_result& r, std::string_view text, const std::string& name)
{
    long line = 1, column = 1;
    const auto end = std::min<size_t>(static_cast<size_t>(std::max<ptrdiff_t>(r.offset, 0)), text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    std::ostringstream msg;
    msg << r.description();
    if (!name.empty())
        msg << " in \"" << name << "\"";
    msg << " at line " << line << ", column " << column;
    throw XmlError(msg.str(), name, line, column);
}
} // namespace

void loadXmlText(pugi::xml_document& doc, std::string_view text, const std::string& name)
{
    const auto r = doc.load_buffer(text.data(), text.size(), xmlParseOptions(), pugi::encoding_auto);
    if (!r)
        throwParseError(r, text, name);
}

void loadXmlFile(pugi::xml_document& doc, const std::string& path)
{
    const std::string bytes = readFileBytes(path);
    loadXmlText(doc, bytes, path);
}

pugi::xml_node firstNode(const pugi::xml_document& doc)
{
    return doc.first_child();
}

pugi::xml_node firstChildElement(pugi::xml_node parent, std::string_view name)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && name == n.name())
            return n;
    return {};
}

std::optional<std::string> elementText(pugi::xml_node element)
{
    if (!element || element.type() != pugi::node_element)
        return std::nullopt;
    std::string text;
    for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            text += n.value();
        else
            return std::nullopt;
    }
    return text;
}

std::optional<std::string> attributeText(pugi::xml_node element, std::string_view name)
{
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
        if (name == a.name())
            return std::string(a.value());
    return std::nullopt;
}

std::string xmlToString(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(out).str();
}

pugi::xml_node appendTextElement(pugi::xml_node parent, const char* name, std::string_view text)
{
    pugi::xml_node e = parent.append_child(name);
    if (!text.empty())
        e.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
    return e;
}

} // namespace qx
