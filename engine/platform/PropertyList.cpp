/*
 * Turns property list bytes into a Value tree and a Value tree into XML text. parse tells the
 * binary form from XML by the bytes, gives the binary one to BinaryPropertyList, and has tinyxml2
 * build a document for the other, which PlistReader walks recursively from the element inside
 * plist. Failures in either form go through the reader's fail, so the log line names the source.
 * serialize runs the other way: a recursive writer appends to one string, which reaches the caller
 * only when the whole tree could be written.
 */
#include "platform/PropertyList.h"

#include "base/Log.h"
#include "platform/BinaryPropertyList.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace e2d {

namespace {

using tinyxml2::XMLElement;

class PlistReader {
public:
    explicit PlistReader(const std::string& source) : _source(source) {}

    // The root comes in at depth 0 and each container passes its children depth + 1, so an element
    // at depth 64 is still read and one at 65 ends the parse. A false from a child is passed
    // straight up, and out is assigned only once the element has been read whole.
    bool read(const XMLElement* element, Value& out, int depth)
    {
        if (depth > PropertyList::kMaxDepth)
            return fail("containers nested too deeply");
        const char* name = element->Name();
        if (std::strcmp(name, "dict") == 0)
            return readDict(element, out, depth);
        if (std::strcmp(name, "array") == 0) {
            ValueVector items;
            for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
                items.emplace_back();
                if (!read(child, items.back(), depth + 1))
                    return false;
            }
            out = Value(std::move(items));
            return true;
        }
        if (std::strcmp(name, "string") == 0) {
            // GetText gives null for an element without text, so an empty string element becomes
            // an empty STRING rather than NONE.
            const char* text = element->GetText();
            out = Value(text ? text : "");
            return true;
        }
        if (std::strcmp(name, "integer") == 0)
            return readInteger(element, out);
        if (std::strcmp(name, "real") == 0) {
            const char* text = element->GetText();
            char* end = nullptr;
            double v = text ? std::strtod(text, &end) : 0.0;
            // strtod leaves end at text when it converts nothing. It also takes nan, +infinity and
            // -infinity, the words plistAppendReal writes, so those values survive a round trip.
            if (!text || end == text)
                return fail("a real without a number");
            out = Value(v);
            return true;
        }
        if (std::strcmp(name, "true") == 0) {
            out = Value(true);
            return true;
        }
        if (std::strcmp(name, "false") == 0) {
            out = Value(false);
            return true;
        }
        // date, data and anything else have no Value form.
        out = Value();
        return true;
    }

    bool fail(const char* reason)
    {
        log("property list '%s' refused: %s", _source.c_str(), reason);
        return false;
    }

private:
    bool readDict(const XMLElement* element, Value& out, int depth)
    {
        ValueMap map;
        for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            if (std::strcmp(child->Name(), "key") != 0)
                return fail("a dict entry without its key");
            // A key and the element after it are taken together as one entry. A key without text
            // is the empty key, and a repeated key replaces the earlier value.
            const char* key = child->GetText();
            const XMLElement* valueElement = child->NextSiblingElement();
            if (!valueElement)
                return fail("a dict key without a value");
            Value v;
            if (!read(valueElement, v, depth + 1))
                return false;
            map[key ? key : ""] = std::move(v);
            // Moves on to the value, so that the loop's own step lands on the next key instead of
            // taking the value for one.
            child = valueElement;
        }
        out = Value(std::move(map));
        return true;
    }

    // Picks the Value type by size: 7 becomes INTEGER, 3000000000 UNSIGNED, -3000000000 DOUBLE,
    // and 9007199254740993, which is 2^53 + 1, a STRING.
    bool readInteger(const XMLElement* element, Value& out)
    {
        const char* text = element->GetText();
        if (!text)
            return fail("an integer without digits");
        // strtoll and strtoull set errno on overflow but do not clear it, so a leftover ERANGE
        // would refuse a good number.
        errno = 0;
        char* end = nullptr;
        const char* p = text;
        // The sign has to be found before the conversion is chosen: strtoull accepts a minus and
        // wraps, turning -1 into the largest unsigned value. Starting at p also keeps leading
        // blanks out of a number stored as text.
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        if (*p == '-') {
            long long v = std::strtoll(p, &end, 10);
            if (end == p)
                return fail("an integer without digits");
            if (errno == ERANGE)
                return fail("an integer out of range");
            if (v >= INT_MIN)
                out = Value(static_cast<int>(v));
            else
                out = wideInteger(v >= -kExactInDouble, static_cast<double>(v), p, end);
            return true;
        }
        unsigned long long v = std::strtoull(p, &end, 10);
        if (end == p)
            return fail("an integer without digits");
        if (errno == ERANGE)
            return fail("an integer out of range");
        if (v <= static_cast<unsigned long long>(INT_MAX))
            out = Value(static_cast<int>(v));
        else if (v <= UINT_MAX)
            out = Value(static_cast<unsigned int>(v));
        else
            out = wideInteger(v <= static_cast<unsigned long long>(kExactInDouble), static_cast<double>(v), p, end);
        return true;
    }

    // Integers a double holds exactly: up to 2^53 either way.
    static constexpr long long kExactInDouble = 1LL << 53;

    // The magnitude is judged on the integer itself, before any rounding.
    static Value wideInteger(bool exactInDouble, double asDouble, const char* digits, const char* end)
    {
        if (exactInDouble)
            return Value(asDouble);
        return Value(std::string(digits, end));
    }

    std::string _source;
};

// False for text that XML cannot carry (a NUL byte).
bool plistAppendEscaped(std::string& out, const std::string& text)
{
    // Read as unsigned so that the bytes of UTF-8 sequences, 0x80 and up, stay clear of the
    // control character test and pass unchanged.
    for (unsigned char c : text) {
        switch (c) {
        case 0:
            return false;
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            // Control characters go out as numeric references, 13 for a carriage return, since an
            // XML reader turns a raw one into a newline.
            if (c < 0x20 && c != '\t' && c != '\n') {
                char ref[8];
                std::snprintf(ref, sizeof(ref), "&#%u;", c);
                out += ref;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return true;
}

// Seventeen significant digits are enough to bring any finite double back unchanged: 0.1 goes out
// as 0.10000000000000001.
void plistAppendReal(std::string& out, double v)
{
    char text[40];
    if (std::isnan(v))
        std::snprintf(text, sizeof(text), "nan");
    else if (std::isinf(v))
        std::snprintf(text, sizeof(text), v > 0 ? "+infinity" : "-infinity");
    else
        std::snprintf(text, sizeof(text), "%.17g", v);
    out += "<real>";
    out += text;
    out += "</real>\n";
}

// Writes its own indentation, the value and a newline, and calls itself with indent + 1 for what a
// container holds. On false, out keeps the part written so far, so it must be a buffer the caller
// can drop.
bool plistWriteValue(const Value& v, std::string& out, int indent)
{
    out.append(static_cast<size_t>(indent), '\t');
    char number[32];
    switch (v.getType()) {
    case Value::Type::BYTE:
    case Value::Type::INTEGER:
        std::snprintf(number, sizeof(number), "%d", v.asInt());
        out += std::string("<integer>") + number + "</integer>\n";
        return true;
    case Value::Type::UNSIGNED:
        std::snprintf(number, sizeof(number), "%u", v.asUnsignedInt());
        out += std::string("<integer>") + number + "</integer>\n";
        return true;
    case Value::Type::FLOAT:
        plistAppendReal(out, static_cast<double>(v.asFloat()));
        return true;
    case Value::Type::DOUBLE:
        plistAppendReal(out, v.asDouble());
        return true;
    case Value::Type::BOOLEAN:
        out += v.asBool() ? "<true/>\n" : "<false/>\n";
        return true;
    case Value::Type::STRING:
        // The tags and the text share one line: parse keeps whitespace, so indentation put inside
        // would become part of the string.
        out += "<string>";
        if (!plistAppendEscaped(out, v.asString()))
            return false;
        out += "</string>\n";
        return true;
    case Value::Type::VECTOR: {
        const ValueVector& items = v.asValueVector();
        if (items.empty()) {
            out += "<array/>\n";
            return true;
        }
        out += "<array>\n";
        for (const auto& item : items) {
            if (!plistWriteValue(item, out, indent + 1))
                return false;
        }
        out.append(static_cast<size_t>(indent), '\t');
        out += "</array>\n";
        return true;
    }
    case Value::Type::MAP: {
        const ValueMap& map = v.asValueMap();
        if (map.empty()) {
            out += "<dict/>\n";
            return true;
        }
        // Sorting pointers avoids copying keys and values, and the same map gives the same text
        // every time. The pointers stay good because the map is not changed here.
        std::vector<const ValueMap::value_type*> entries;
        entries.reserve(map.size());
        for (const auto& entry : map)
            entries.push_back(&entry);
        std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
        out += "<dict>\n";
        for (const auto* entry : entries) {
            out.append(static_cast<size_t>(indent + 1), '\t');
            out += "<key>";
            if (!plistAppendEscaped(out, entry->first))
                return false;
            out += "</key>\n";
            if (!plistWriteValue(entry->second, out, indent + 1))
                return false;
        }
        out.append(static_cast<size_t>(indent), '\t');
        out += "</dict>\n";
        return true;
    }
    case Value::Type::NONE:
    case Value::Type::INT_KEY_MAP:
        return false;
    }
    return false;
}

} // namespace

bool PropertyList::parse(const char* bytes, size_t size, Value& root, const std::string& source)
{
    PlistReader reader(source);
    if (!bytes || size == 0)
        return reader.fail("no bytes");
    if (BinaryPropertyList::isBinary(bytes, size)) {
        std::string error;
        if (!BinaryPropertyList::parse(reinterpret_cast<const unsigned char*>(bytes), size, root, error))
            return reader.fail(error.c_str());
        return true;
    }
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(bytes, size) != tinyxml2::XML_SUCCESS)
        return reader.fail(doc.ErrorStr());
    const XMLElement* top = doc.RootElement();
    if (!top)
        return reader.fail("no document element");
    // The plist wrapper is optional: a document whose root is a dict is read the same way. Inside
    // a wrapper only the first element counts.
    if (std::strcmp(top->Name(), "plist") == 0) {
        top = top->FirstChildElement();
        if (!top)
            return reader.fail("an empty plist element");
    }
    return reader.read(top, root, 0);
}

bool PropertyList::serialize(const Value& root, std::string& out)
{
    // Built aside so that out keeps its old contents when a value deep in the tree cannot be
    // written.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    if (!plistWriteValue(root, text, 0))
        return false;
    text += "</plist>\n";
    out = std::move(text);
    return true;
}

} // namespace e2d
