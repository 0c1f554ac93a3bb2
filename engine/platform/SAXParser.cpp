/*
 * Feeds a delegator start, end and text events from an XML document, by two routes. parse has
 * tinyxml2 build a document and lets it visit XmlSaxHander; parseIntrusive has rapidxml build one
 * over a private copy of the bytes, and RapidXmlSaxHander walks it. Both check the size first,
 * hold to kMaxDepth and finish building before the first event, so a malformed document yields no
 * events at all. The depth check comes after the build on the first route and before it on the
 * second, whose reader recurses with the nesting.
 */
#include "platform/SAXParser.h"

#include "base/Data.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/RegularFile.h"
#include "platform/SAXDelegator.h"

#include <rapidxml/rapidxml.hpp>
#include <tinyxml2.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace e2d {

namespace {

// Forwards the visit of a built document to the delegator.
class XmlSaxHander : public tinyxml2::XMLVisitor {
public:
    XmlSaxHander(SAXParser* parser, SAXDelegator* delegator) : _parser(parser), _delegator(delegator) {}

    // An element with x set to 1 gives the array x, 1, null; one without attributes gives just the
    // null. The pointers belong to the document, and _atts is refilled for the next element.
    // Returning true lets the visit go on to the children.
    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* attribute) override
    {
        _atts.clear();
        for (; attribute; attribute = attribute->Next()) {
            _atts.push_back(attribute->Name());
            _atts.push_back(attribute->Value());
        }
        _atts.push_back(nullptr);
        if (_delegator)
            _delegator->startElement(_parser, element.Name(), _atts.data());
        return true;
    }

    bool VisitExit(const tinyxml2::XMLElement& element) override
    {
        if (_delegator)
            _delegator->endElement(_parser, element.Name());
        return true;
    }

    // CDATA sections arrive here too, as tinyxml2 keeps them as text nodes.
    bool Visit(const tinyxml2::XMLText& text) override
    {
        if (_delegator)
            _delegator->textHandler(_parser, text.Value(), static_cast<int>(std::strlen(text.Value())));
        return true;
    }

private:
    SAXParser* _parser;
    SAXDelegator* _delegator;
    std::vector<const char*> _atts;
};

// Walks what the in-place reader built and forwards it to the delegator.
class RapidXmlSaxHander {
public:
    RapidXmlSaxHander(SAXParser* parser, SAXDelegator* delegator) : _parser(parser), _delegator(delegator) {}

    // Recurses once per element level, which saxNestedTooDeep bounds beforehand. The levels share
    // _atts: a child may overwrite its parent's array because the parent's startElement has
    // already returned.
    void visit(rapidxml::xml_node<char>* node)
    {
        switch (node->type()) {
        case rapidxml::node_element: {
            _atts.clear();
            for (auto* a = node->first_attribute(); a; a = a->next_attribute()) {
                _atts.push_back(a->name());
                _atts.push_back(a->value());
            }
            _atts.push_back(nullptr);
            _delegator->startElement(_parser, node->name(), _atts.data());
            for (auto* child = node->first_node(); child; child = child->next_sibling())
                visit(child);
            _delegator->endElement(_parser, node->name());
            break;
        }
        case rapidxml::node_data:
        case rapidxml::node_cdata:
            _delegator->textHandler(_parser, node->value(), static_cast<int>(node->value_size()));
            break;
        default:
            break;
        }
    }

private:
    SAXParser* _parser;
    SAXDelegator* _delegator;
    std::vector<const char*> _atts;
};

// Deepest element level of a built document, walked without recursion.
int saxDocumentDepth(const tinyxml2::XMLDocument& document)
{
    // depth counts the steps below the document's own children, so an element is at level depth +
    // 1. For an element a holding b, a is seen at 0 and gives 1, b at 1 and gives 2. Text nodes
    // are walked but not counted.
    int depth = 0;
    int deepest = 0;
    const tinyxml2::XMLNode* node = document.FirstChild();
    while (node) {
        if (node->ToElement() && depth + 1 > deepest)
            deepest = depth + 1;
        if (node->FirstChild()) {
            node = node->FirstChild();
            ++depth;
            continue;
        }
        while (node && !node->NextSibling()) {
            node = node->Parent();
            --depth;
            if (node == &document)
                node = nullptr;
        }
        if (node)
            node = node->NextSibling();
    }
    return deepest;
}

using SaxTables = rapidxml::internal::lookup_tables<0>;

// In these three lookups the cast keeps bytes from 0x80 up from becoming negative indexes where
// char is signed.
bool saxIsSpace(char c)
{
    return SaxTables::lookup_whitespace[static_cast<unsigned char>(c)] != 0;
}
bool saxIsNameChar(char c)
{
    return SaxTables::lookup_node_name[static_cast<unsigned char>(c)] != 0;
}
bool saxIsAttributeNameChar(char c)
{
    return SaxTables::lookup_attribute_name[static_cast<unsigned char>(c)] != 0;
}

// Refuses empty XML and XML of more than maxBytes: the reason goes to a
// caller who names the document in its own line (`why`); without one, the
// parser's own line is logged.
bool saxSizeAccepted(const char* xmlData, size_t dataLength, size_t maxBytes, std::string* why = nullptr)
{
    if (!xmlData || dataLength == 0) {
        if (why)
            *why = "the file is empty";
        else
            log("SAXParser: empty XML refused");
        return false;
    }
    if (dataLength > maxBytes) {
        if (why)
            *why =
                "larger than " + RegularFile::byteCountText(maxBytes) + " (" + std::to_string(dataLength) + " bytes)";
        else
            log("SAXParser: XML of %zu bytes refused (more than %zu)", dataLength, maxBytes);
        return false;
    }
    return true;
}

// Skips the characters of a kind.
void saxSkip(const char*& t, bool (*isOfKind)(char))
{
    // Needs no end check: the tables count the NUL as no member of any of the kinds, so the skip
    // stops there.
    while (isOfKind(*t))
        ++t;
}

// Skips to just past `terminator`; false at the end of the text.
bool saxSkipPast(const char*& t, const char* terminator)
{
    const char* end = std::strstr(t, terminator);
    if (!end)
        return false;
    t = end + std::strlen(terminator);
    return true;
}

// The in-place reader recurses once per element level. This walks the text
// with the reader's own grammar and character tables, but with a counter,
// and answers whether an element opens deeper than the limit before the
// reader would stop (at the end or at its first error).
bool saxNestedTooDeep(const char* t, int limit)
{
    // The tests run left to right and stop at the first mismatch, so a text shorter than three
    // bytes is not read past its NUL.
    if (static_cast<unsigned char>(t[0]) == 0xEF && static_cast<unsigned char>(t[1]) == 0xBB &&
        static_cast<unsigned char>(t[2]) == 0xBF)
        t += 3;
    // depth is the number of elements open at t. False means only that the limit was not passed:
    // text the reader would reject also gives false and is left for the reader to report.
    int depth = 0;
    for (;;) {
        saxSkip(t, saxIsSpace);
        if (*t == '\0')
            return false;
        if (*t != '<') {
            if (depth == 0)
                return false; // "expected <": the reader stops here
            while (*t != '<' && *t != '\0')
                ++t; // text
            continue;
        }
        ++t;
        // Outside an element a closing tag falls through to the element case, where the slash is
        // no name character and the scan ends.
        if (depth > 0 && *t == '/') {
            ++t;
            // The name is not compared with the opening one; the reader does that under
            // parse_validate_closing_tags.
            saxSkip(t, saxIsNameChar);
            saxSkip(t, saxIsSpace);
            if (*t != '>')
                return false;
            ++t;
            --depth;
            continue;
        }
        if (*t == '?') {
            if (!saxSkipPast(t, "?>"))
                return false;
            continue;
        }
        if (*t == '!') {
            if (std::strncmp(t, "!--", 3) == 0) {
                t += 3;
                if (!saxSkipPast(t, "-->"))
                    return false;
            } else if (std::strncmp(t, "![CDATA[", 8) == 0) {
                t += 8;
                if (!saxSkipPast(t, "]]>"))
                    return false;
            } else if (std::strncmp(t, "!DOCTYPE", 8) == 0 && saxIsSpace(t[8])) {
                t += 9;
                while (*t != '>') {
                    if (*t == '\0')
                        return false;
                    if (*t == '[') {
                        ++t;
                        // Counts nested brackets so that a '>' inside the internal subset does not
                        // end the DOCTYPE. For [a[b]c] the count runs 1, 2, 1, 0, and the loop's
                        // step then leaves t past the last bracket.
                        for (int brackets = 1; brackets > 0; ++t) {
                            if (*t == '\0')
                                return false;
                            brackets += *t == '[' ? 1 : *t == ']' ? -1 : 0;
                        }
                    } else {
                        ++t;
                    }
                }
                ++t;
            } else {
                ++t;
                if (!saxSkipPast(t, ">"))
                    return false;
            }
            continue;
        }
        // An element: name, attributes, then '>' (contents follow) or "/>".
        const char* name = t;
        saxSkip(t, saxIsNameChar);
        if (t == name)
            return false;
        saxSkip(t, saxIsSpace);
        while (saxIsAttributeNameChar(*t)) {
            ++t;
            saxSkip(t, saxIsAttributeNameChar);
            saxSkip(t, saxIsSpace);
            if (*t != '=')
                return false;
            ++t;
            saxSkip(t, saxIsSpace);
            const char quote = *t;
            if (quote != '\'' && quote != '"')
                return false;
            ++t;
            // Only the quote character that opened the value ends it, so a '>' or a slash inside
            // does not close the tag.
            while (*t != quote && *t != '\0')
                ++t;
            if (*t != quote)
                return false;
            ++t;
            saxSkip(t, saxIsSpace);
        }
        if (*t == '>') {
            ++t;
            // With a limit of 2, the third nested opening tag raises the count to 3 and answers
            // true.
            if (++depth > limit)
                return true;
        } else if (*t == '/' && t[1] == '>') {
            t += 2;
        } else {
            return false;
        }
    }
}

} // namespace

bool SAXParser::init(const char* /*encoding*/)
{
    return true;
}

bool SAXParser::parse(const char* xmlData, size_t dataLength)
{
    return parse(xmlData, dataLength, nullptr);
}

bool SAXParser::parse(const char* xmlData, size_t dataLength, std::string* why)
{
    // The reason goes to the caller who names the document in its own
    // line; without one, the parser's own line is logged.
    const auto refuse = [why](std::string reason, const std::string& line) {
        if (why)
            *why = std::move(reason);
        else
            log("%s", line.c_str());
        return false;
    };
    if (!saxSizeAccepted(xmlData, dataLength, kMaxBytes, why))
        return false;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(xmlData, dataLength) != tinyxml2::XML_SUCCESS)
        return refuse(std::string("not well-formed XML: ") + document.ErrorStr(),
                      std::string("SAXParser: malformed XML refused: ") + document.ErrorStr());
    // Has to come before Accept, which recurses through the levels.
    if (saxDocumentDepth(document) > kMaxDepth)
        return refuse("XML nested deeper than " + std::to_string(kMaxDepth) + " elements",
                      "SAXParser: XML nested deeper than " + std::to_string(kMaxDepth) + " refused");
    XmlSaxHander handler(this, _delegator);
    return document.Accept(&handler);
}

bool SAXParser::parse(const std::string& filename)
{
    if (filename.empty()) {
        log("SAXParser: refused: no file name given");
        return false;
    }
    // A document past the bound is refused by its size, before it is read.
    Data data = FileUtils::getInstance()->getDataFromFile(filename, static_cast<int64_t>(kMaxBytes));
    if (data.isNull() || data.getSize() <= 0) {
        log("SAXParser: \"%s\" is missing or empty", filename.c_str());
        return false;
    }
    return parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

bool SAXParser::parseIntrusive(char* xmlData, size_t dataLength)
{
    if (!saxSizeAccepted(xmlData, dataLength, kMaxBytes))
        return false;
    // The reader needs a terminating NUL the caller's bytes may not have.
    std::vector<char> text(xmlData, xmlData + dataLength);
    // The copy also takes the reader's in-place changes, so the caller's bytes stay as they were.
    // The tree points into it; declared before document, it is destroyed after it.
    text.push_back('\0');
    // Has to run before the reader, whose recursion would already have followed the nesting by the
    // time a built tree could be measured.
    if (saxNestedTooDeep(text.data(), kMaxDepth)) {
        log("SAXParser: XML nested deeper than %d refused", kMaxDepth);
        return false;
    }

    // On the heap because an xml_document carries its first memory pool, tens of kilobytes, inside
    // itself.
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    try {
        // The flag makes a closing tag with the wrong name an error; rapidxml otherwise skips over
        // that name without comparing it.
        document->parse<rapidxml::parse_validate_closing_tags>(text.data());
    } catch (const rapidxml::parse_error& error) {
        // The offset counts from the start of the copy and so fits the caller's bytes as well; -1
        // stands for an error without a position.
        log("SAXParser: malformed XML refused: %s at byte %td", error.what(),
            error.where<char>() ? error.where<char>() - text.data() : static_cast<std::ptrdiff_t>(-1));
        return false;
    } catch (const std::bad_alloc&) {
        log("SAXParser: XML refused: out of memory");
        return false;
    }
    // Without a delegator the call still tells whether the document is accepted. The handler below
    // calls its delegator unchecked, so this return has to come first.
    if (!_delegator)
        return true;
    RapidXmlSaxHander handler(this, _delegator);
    for (auto* node = document->first_node(); node; node = node->next_sibling())
        handler.visit(node);
    return true;
}

} // namespace e2d
