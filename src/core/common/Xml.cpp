#include "common/Xml.h"

#include "common/Errors.h"
#include "common/LoadedLibrary.h"
#include "common/Path.h"
#include "common/Strings.h"
#include "common/TextDecode.h"
#include "common/TextId.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <new>
#include <sstream>

namespace qx
{

unsigned xmlParseOptions()
{
    return pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;
}

namespace
{
// The parser's message (English, the parser's own) with the file and the place.
[[noreturn]] void throwXmlError(const std::string& message, const std::string& name, long line, long column)
{
    if (name.empty())
        throw XmlError(TextId::ErrorXmlAt, {message, std::to_string(line), std::to_string(column)}, name, line, column);
    throw XmlError(TextId::ErrorXmlInFile, {message, name, std::to_string(line), std::to_string(column)}, name, line,
                   column);
}

// An XmlError at the byte offset of text, with its line and column counted from 1.
[[noreturn]] void throwAt(std::string_view text, size_t offset, const std::string& message, const std::string& name)
{
    long line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    throwXmlError(message, name, line, column);
}

void throwParseError(const pugi::xml_parse_result& r, std::string_view text, const std::string& name)
{
    throwAt(text, static_cast<size_t>(std::max<ptrdiff_t>(r.offset, 0)), r.description(), name);
}
} // namespace

namespace
{

// The functions of libxml2 the well-formedness pass calls. Outside Windows the library is loaded
// when the first pass needs it: a first start reads no file, nor do the command-line tool's
// network scans, and a library loaded for the reader alone stays out of the look-ups of every
// other library's symbols (linked, it took a fortieth of a bare Qt window's start-up, read or not).
struct LibXml
{
    decltype(&xmlInitParser) initParser = nullptr;
    decltype(&xmlSetGenericErrorFunc) setGenericErrorFunc = nullptr;
    decltype(&xmlCreatePushParserCtxt) createPushParserCtxt = nullptr;
    decltype(&xmlCtxtUseOptions) ctxtUseOptions = nullptr;
    decltype(&xmlSwitchEncoding) switchEncoding = nullptr;
    decltype(&xmlParseChunk) parseChunk = nullptr;
    decltype(&xmlStopParser) stopParser = nullptr;
    decltype(&xmlSAX2GetLineNumber) lineNumber = nullptr;
    decltype(&xmlSAX2GetColumnNumber) columnNumber = nullptr;
    decltype(&xmlFreeDoc) freeDoc = nullptr;
    decltype(&xmlFreeParserCtxt) freeParserCtxt = nullptr;
    std::string failure; // why the library could not be had (empty when it was)
};

LibXml loadLibXml()
{
    LibXml x;
#ifdef _WIN32
    x.initParser = &xmlInitParser;
    x.setGenericErrorFunc = &xmlSetGenericErrorFunc;
    x.createPushParserCtxt = &xmlCreatePushParserCtxt;
    x.ctxtUseOptions = &xmlCtxtUseOptions;
    x.switchEncoding = &xmlSwitchEncoding;
    x.parseChunk = &xmlParseChunk;
    x.stopParser = &xmlStopParser;
    x.lineNumber = &xmlSAX2GetLineNumber;
    x.columnNumber = &xmlSAX2GetColumnNumber;
    x.freeDoc = &xmlFreeDoc;
    x.freeParserCtxt = &xmlFreeParserCtxt;
#else
    // The library of the ABI the headers describe.
    LoadedLibrary library(QX_LIBXML2_LIBRARY);
    if (!(library.resolve("xmlInitParser", x.initParser) &&
          library.resolve("xmlSetGenericErrorFunc", x.setGenericErrorFunc) &&
          library.resolve("xmlCreatePushParserCtxt", x.createPushParserCtxt) &&
          library.resolve("xmlCtxtUseOptions", x.ctxtUseOptions) &&
          library.resolve("xmlSwitchEncoding", x.switchEncoding) && library.resolve("xmlParseChunk", x.parseChunk) &&
          library.resolve("xmlStopParser", x.stopParser) && library.resolve("xmlSAX2GetLineNumber", x.lineNumber) &&
          library.resolve("xmlSAX2GetColumnNumber", x.columnNumber) && library.resolve("xmlFreeDoc", x.freeDoc) &&
          library.resolve("xmlFreeParserCtxt", x.freeParserCtxt))) {
        x.failure = library.failure();
        x.initParser = nullptr;
        return x;
    }
#endif
    x.initParser();
    return x;
}

// libxml2, loaded and initialised once, whichever thread reads first; the pass of a program that
// cannot load it refuses every file with the reason.
const LibXml& libXml()
{
    static const LibXml library = loadLibXml();
    return library;
}

// What the well-formedness pass found: the first error with its place, and what the document
// tree will cost.
struct GateState
{
    xmlParserCtxtPtr ctxt = nullptr;
    std::string message;
    long line = 0;
    long column = 0;
    size_t cost = 0;
    size_t budget = 0;
    bool tolerated = false; // an error was let pass (see onError)
    const LibXml* xml = nullptr;
};

// The pass running on this thread; set before the parser is created, as the parser may report an
// error (of the encoding its first bytes name) while it is being created.
thread_local GateState* t_gate = nullptr;

GateState& gateOf(void*)
{
    return *t_gate;
}

void stopAt(GateState& st, std::string message, long line, long column)
{
    if (!st.message.empty())
        return;
    st.message = std::move(message);
    st.line = line;
    st.column = column;
    st.xml->stopParser(st.ctxt);
}

void stopHere(GateState& st, std::string message)
{
    stopAt(st, std::move(message), st.xml->lineNumber(st.ctxt), st.xml->columnNumber(st.ctxt));
}

// The document tree takes about this much memory per node and per attribute; a document whose
// tree would outgrow the budget is refused before the tree is built.
constexpr size_t kNodeCost = 64;
constexpr size_t kAttributeCost = 40;

void addCost(GateState& st, size_t cost)
{
    st.cost += cost;
    if (st.cost > st.budget)
        stopHere(st, "too many elements for a document of this size");
}

void onError(void* ctx, xmlErrorPtr error)
{
    GateState& st = gateOf(ctx);
    // Fatal errors are the ones of well-formedness; a reference to an entity that nothing
    // declares is one too, even where the parser only warns because of an external DTD.
    const bool counts = error->level == XML_ERR_FATAL ||
                        (error->level == XML_ERR_ERROR && error->domain == XML_FROM_PARSER) ||
                        error->code == XML_WAR_UNDECLARED_ENTITY;
    if (!counts)
        return;
    // pugixml writes a control character of a value as a character reference ("&#01;"), which
    // XML 1.0 does not allow; such a file of our own must still read back, as it always did.
    const bool controlReference =
        error->code == XML_ERR_INVALID_CHAR && error->message &&
        std::string_view(error->message).find("CharRef: invalid xmlChar value") != std::string_view::npos &&
        error->int1 > 0 && error->int1 < 32;
    if (controlReference) {
        st.tolerated = true;
        return;
    }
    std::string text = error->message ? error->message : "not well-formed";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    stopAt(st, text, error->line, error->int2);
}

void onStartElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int attributes,
                    int, const xmlChar**)
{
    addCost(gateOf(ctx), kNodeCost + kAttributeCost * static_cast<size_t>(std::max(attributes, 0)));
}

void onCharacters(void* ctx, const xmlChar* chars, int length)
{
    // Text of blanks only is no node of the tree.
    for (int i = 0; i < length; ++i) {
        if (chars[i] > ' ') {
            addCost(gateOf(ctx), kNodeCost);
            return;
        }
    }
}

void onNode(void* ctx, const xmlChar*, const xmlChar*)
{
    addCost(gateOf(ctx), kNodeCost);
}

void onComment(void* ctx, const xmlChar*)
{
    addCost(gateOf(ctx), kNodeCost);
}

void onCdata(void* ctx, const xmlChar*, int)
{
    addCost(gateOf(ctx), kNodeCost);
}

void onEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    stopHere(gateOf(ctx), "entity declarations are not accepted");
}

// The most attributes one element may have: the files have at most 17, and the parser's check
// for duplicates takes time in the square of their number.
constexpr size_t kMaxAttributes = 256;

// A quick scan of the start tags for the number of attributes (counted by their "=" outside
// quotes), before the parser spends square time on them. Comments, CDATA sections, declarations
// and processing instructions are skipped.
void checkAttributeCounts(std::string_view text, const std::string& name)
{
    const size_t n = text.size();
    size_t i = text.find('<');
    while (i != std::string_view::npos && i + 1 < n) {
        const std::string_view rest = text.substr(i);
        size_t next;
        if (rest.substr(0, 4) == "<!--") {
            next = text.find("-->", i + 4);
        } else if (rest.substr(0, 9) == "<![CDATA[") {
            next = text.find("]]>", i + 9);
        } else if (rest[1] == '?') {
            next = text.find("?>", i + 2);
        } else if (rest[1] == '!') {
            next = text.find('>', i + 2);
        } else {
            size_t count = 0;
            char quote = 0;
            size_t j = i + 1;
            for (; j < n; ++j) {
                const char c = text[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>' || c == '<') {
                    break;
                } else if (c == '=' && ++count > kMaxAttributes) {
                    throwAt(text, j, "more than " + std::to_string(kMaxAttributes) + " attributes in one element",
                            name);
                }
            }
            next = j < n && text[j] == '<' ? j - 1 : j;
        }
        if (next == std::string_view::npos)
            return;
        i = text.find('<', next + 1);
    }
}

void ignoreGenericError(void*, const char*, ...) {}

// One pass of libxml2's parser over the bytes, building nothing: it refuses every document that
// is not well-formed (duplicate attributes, a second root, anything after the root but comments
// and processing instructions, undeclared entities, bad characters) with its line and column.
// The tree is then built by pugixml, which the writers use as well.
void checkWellFormed(std::string_view text, const std::string& name)
{
    const LibXml& xml = libXml();
    if (!xml.initParser)
        throw XmlError(TextId::ErrorXmlReaderMissing, {name, xml.failure}, name);
    // Errors without a parser (of encodings) would go to standard error; they reach the pass
    // through the parser's result as well. The handler is the thread's own.
    xml.setGenericErrorFunc(nullptr, ignoreGenericError);
    checkAttributeCounts(text, name);

    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.serror = onError;
    sax.startElementNs = onStartElement;
    sax.characters = onCharacters;
    sax.cdataBlock = onCdata;
    sax.comment = onComment;
    sax.processingInstruction = onNode;
    sax.entityDecl = onEntityDecl;

    GateState st;
    st.xml = &xml;
    t_gate = &st;
    struct Unset
    {
        ~Unset() { t_gate = nullptr; }
    } unset;
    // What the tree may cost beside the text itself and pugixml's copy of it.
    st.budget = 2 * text.size() + (48u << 20);
    const int head = static_cast<int>(std::min<size_t>(text.size(), 4));
    st.ctxt = xml.createPushParserCtxt(&sax, nullptr, text.data(), head, name.empty() ? nullptr : name.c_str());
    if (!st.ctxt)
        throw XmlError(TextId::ErrorNoMemoryToRead, {name}, name);
    // Recovery only goes on past the errors let pass; every other one stops the pass at once.
    xml.ctxtUseOptions(st.ctxt, XML_PARSE_NONET | XML_PARSE_RECOVER);
    // pugixml takes bytes that are not UTF-8 as they are; so does this pass, instead of refusing
    // a file in the workstations' code page.
    const bool bom = startsWith(text, "\xEF\xBB\xBF") || startsWith(text, "\xFF\xFE") || startsWith(text, "\xFE\xFF");
    if (!bom && !isValidUtf8(text))
        xml.switchEncoding(st.ctxt, XML_CHAR_ENCODING_8859_1);

    constexpr size_t kChunk = 64 * 1024;
    for (size_t at = static_cast<size_t>(head); st.message.empty();) {
        const size_t n = std::min(kChunk, text.size() - at);
        const bool last = at + n == text.size();
        // A negative result: the parser halted on bytes its encoding cannot decode (reported
        // without a parser, so not to onError).
        if (xml.parseChunk(st.ctxt, text.data() + at, static_cast<int>(n), last ? 1 : 0) < 0 && st.message.empty())
            stopHere(st, "bytes that are not text in the document's encoding");
        at += n;
        if (last)
            break;
    }
    if (st.message.empty() && !st.ctxt->wellFormed && !st.tolerated)
        stopHere(st, "not well-formed");
    // The parser may have made a document of its own to keep a DTD in.
    if (st.ctxt->myDoc)
        xml.freeDoc(st.ctxt->myDoc);
    xml.freeParserCtxt(st.ctxt);
    if (st.message.empty())
        return;
    throwXmlError(st.message, name, st.line, st.column);
}

} // namespace

void loadXmlText(pugi::xml_document& doc, std::string_view text, const std::string& name)
{
    checkWellFormed(text, name);
    const auto r = doc.load_buffer(text.data(), text.size(), xmlParseOptions(), pugi::encoding_auto);
    if (r.status == pugi::status_out_of_memory)
        throw std::bad_alloc();
    if (!r)
        throwParseError(r, text, name);
}

namespace
{

// Whether the bytes can be the text of an XML document: not empty or blank, no NUL byte outside
// a UTF-16 or UTF-32 text (which has a byte-order mark, or "<" as its first character).
std::optional<TextId> notXmlText(std::string_view bytes)
{
    if (bytes.find('\0') == std::string_view::npos)
        return trimView(bytes).empty() ? std::optional<TextId>(TextId::ErrorNotXmlEmpty) : std::nullopt;
    const bool wide = startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF") ||
                      startsWith(bytes, std::string_view("<\0", 2)) || startsWith(bytes, std::string_view("\0<", 2)) ||
                      startsWith(bytes, std::string_view("\0\0\xFE\xFF", 4)) ||
                      startsWith(bytes, std::string_view("\0\0\0<", 4));
    if (wide)
        return std::nullopt;
    return TextId::ErrorNotXmlNotText;
}

} // namespace

void loadXmlFile(pugi::xml_document& doc, const std::filesystem::path& path, size_t maxBytes)
{
    const std::string shown = pathToUtf8(path);
    const std::string bytes = readFileBytes(path, maxBytes);
    // An empty or binary file is no document of its kind: said so, not with the parser's words
    // for a document without a root.
    if (const auto entry = notXmlText(bytes))
        throw WrongKindError(*entry, {shown, pathToUtf8(path.filename())});
    try {
        loadXmlText(doc, bytes, shown);
    } catch (const std::bad_alloc&) {
        throw FileError(TextId::ErrorNoMemoryToRead, {shown});
    }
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
