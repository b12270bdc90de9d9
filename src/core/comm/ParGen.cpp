#include "comm/ParGen.h"

#include "common/AtomicSave.h"
#include "common/Path.h"
#include "common/Xml.h"

#include <pugixml.hpp>

namespace qx
{

namespace
{

CommSettings readSettings(const pugi::xml_document& doc)
{
    CommSettings settings;
    // The keys are children of the root element, whatever its name; an XML declaration or a
    // comment that a foreign tool put before it does not take its place.
    const pugi::xml_node root = doc.document_element();
    for (size_t k = 0; k < kCommKeyCount; ++k) {
        const pugi::xml_node e = firstChildElement(root, kParGenKeys[k]);
        if (!e)
            continue;
        // An element with nested content still counts as present; its character data is its text.
        if (auto t = elementText(e))
            settings.texts[k] = std::move(t);
        else
            settings.texts[k] = std::string(e.text().get());
    }
    return settings;
}

} // namespace

std::optional<CommSettings> readCommSettings(const std::filesystem::path& path)
{
    if (!presentFile(path))
        return std::nullopt;
    pugi::xml_document doc;
    loadXmlFile(doc, path);
    return readSettings(doc);
}

CommSettings parseCommSettings(std::string_view xmlText)
{
    pugi::xml_document doc;
    loadXmlText(doc, xmlText);
    return readSettings(doc);
}

std::string parGenXml(const ParGenValues& values)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Par_Gen");
    for (size_t i = 0; i < kParGenKeys.size(); ++i)
        appendTextElement(root, kParGenKeys[i], values[i]);
    doc.append_child(pugi::node_comment).set_value(kSwVersionComment);
    return xmlToString(doc);
}

void saveParGen(const std::filesystem::path& path, const ParGenValues& values)
{
    saveFileAtomic(path, parGenXml(values));
}

AreaSizes areaSizesFromFile(const std::filesystem::path& parGenPath)
{
    return areaSizes(readCommSettings(parGenPath));
}

} // namespace qx
