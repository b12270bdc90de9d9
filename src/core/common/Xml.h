#pragma once

#include <pugixml.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qx
{

// Parse options that keep every node the files' rules count ("the first node", "every child"):
// declaration, comments and processing instructions are nodes, whitespace-only text is not.
unsigned xmlParseOptions();

// Loads an XML file of at most maxBytes (common/Limits.h, checked before it is read); throws
// XmlError with the parser's message, line and column when it is not well-formed, FileError when
// it cannot be read, is too large or there is not memory enough for it, WrongKindError ("... is
// not a ParGen.xml file") when it is empty or binary.
void loadXmlFile(pugi::xml_document& doc, const std::filesystem::path& path, size_t maxBytes);
void loadXmlText(pugi::xml_document& doc, std::string_view text, const std::string& name = {});

// The document's first node, whatever it is (the files take it as their root).
pugi::xml_node firstNode(const pugi::xml_document& doc);

// First direct child element with exactly this name.
pugi::xml_node firstChildElement(pugi::xml_node parent, std::string_view name);

// The element's text when it holds only character data (empty for an empty element);
// nothing when it holds an element or anything else.
std::optional<std::string> elementText(pugi::xml_node element);

// The attribute's text, or nothing when the element has no such attribute.
std::optional<std::string> attributeText(pugi::xml_node element, std::string_view name);

// Serialises with no declaration, no indentation and no whitespace between nodes, UTF-8.
std::string xmlToString(const pugi::xml_document& doc);

// Adds <name>text</name> (an empty element for an empty text).
pugi::xml_node appendTextElement(pugi::xml_node parent, const char* name, std::string_view text);

// The comment every project file carries after its root.
inline constexpr const char* kSwVersionComment = "SW_VERSION = 1.003";

} // namespace qx
