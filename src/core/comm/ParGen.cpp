#include "comm/ParGen.h"

#include "common/AtomicSave.h"
#include "common/IntText.h"
#include "common/Path.h"
#include "common/Xml.h"

namespace qx
{

ParGenDoc::ParGenDoc() : m_doc(std::make_shared<pugi::xml_document>()) {}

std::optional<std::string> ParGenDoc::text(const std::string& key) const
{
    // The keys are children of the root element, whatever its name; an XML declaration or a
    // comment that a foreign tool put before it does not take its place.
    const pugi::xml_node e = firstChildElement(m_doc->document_element(), key);
    if (!e)
        return std::nullopt;
    // An element with nested content still counts as present; its character data is its text.
    if (auto t = elementText(e))
        return t;
    return std::string(e.text().get());
}

int32_t ParGenDoc::number(const std::string& key, int32_t fallback) const
{
    const auto t = text(key);
    if (!t)
        return fallback;
    return intTextOr(*t, fallback);
}

bool ParGenDoc::gatewayEnabled() const
{
    return text("EtherNetIP_Master_EN_GAT").value_or("") == "1";
}

std::optional<ParGenDoc> loadParGen(const std::filesystem::path& path)
{
    if (!presentFile(path))
        return std::nullopt;
    ParGenDoc doc;
    loadXmlFile(doc.document(), path);
    return doc;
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

} // namespace qx
