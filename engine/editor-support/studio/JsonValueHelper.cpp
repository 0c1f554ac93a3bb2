/*
 * Parses JSON text into a rapidjson document under limits on size and nesting, and reads values
 * out of parsed trees with a fallback for what is missing or of another type. Parse events pass
 * through NestingBound, which counts open levels and forwards them to the document; a refusal
 * comes back as a short reason, and null means success. The getters share findMember or the
 * element lookup, so a wrong root, key or index ends in the default or in the shared null.
 */
#include "editor-support/studio/JsonValueHelper.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace studio {

namespace {

JsonValueHelper* jsonHelperInstance = nullptr;

const rapidjson::Value& nullValue()
{
    // One shared null for failed lookups, so the returned reference stays valid and lookups can be
    // chained: a member or element of null is null again.
    static const rapidjson::Value value;
    return value;
}

const rapidjson::Value* findMember(const rapidjson::Value& root, const char* key)
{
    if (!key || !root.IsObject()) {
        return nullptr;
    }
    auto member = root.FindMember(key);
    // A member holding JSON null counts as absent, so the getters return their default for it.
    if (member == root.MemberEnd() || member->value.IsNull()) {
        return nullptr;
    }
    return &member->value;
}

// Hands every event on to the document being built and stops the parse when
// arrays or objects open more than kMaxJsonNesting levels deep.
class NestingBound {
public:
    explicit NestingBound(rapidjson::Document& document) : _document(document) {}

    bool tooDeep() const { return _tooDeep; }

    bool Null() { return _document.Null(); }
    bool Bool(bool b) { return _document.Bool(b); }
    bool Int(int i) { return _document.Int(i); }
    bool Uint(unsigned u) { return _document.Uint(u); }
    bool Int64(std::int64_t i) { return _document.Int64(i); }
    bool Uint64(std::uint64_t u) { return _document.Uint64(u); }
    bool Double(double d) { return _document.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy)
    {
        return _document.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        return _document.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return _document.Key(text, length, copy); }
    // open runs first, so the document never receives the start of a level that is refused.
    bool StartObject() { return open() && _document.StartObject(); }
    bool EndObject(rapidjson::SizeType members)
    {
        // Leaving a level gives it back: in [[],[]] the depth peaks at 2, not 3.
        --_depth;
        return _document.EndObject(members);
    }
    bool StartArray() { return open() && _document.StartArray(); }
    bool EndArray(rapidjson::SizeType elements)
    {
        --_depth;
        return _document.EndArray(elements);
    }

private:
    bool open()
    {
        // The 512th open level passes; the 513th sets the flag, and the false return ends the
        // parse.
        if (++_depth > kMaxJsonNesting) {
            _tooDeep = true;
            return false;
        }
        return true;
    }

    rapidjson::Document& _document;
    int _depth = 0;
    bool _tooDeep = false;
};

} // namespace

const char* parseJsonText(rapidjson::Document& document, const char* text, std::size_t size)
{
    document.SetNull();
    if (!text) {
        return "not JSON";
    }
    static_assert(kMaxJsonTextSize == 32u << 20, "the refusal names the bound");
    // Exactly 33554432 bytes still pass; one more is refused before parsing.
    if (size > kMaxJsonTextSize) {
        return "longer than 32 MiB";
    }
    NestingBound bound(document);
    bool parsed = false;
    auto generator = [&](rapidjson::Document&) {
        // The stream is bounded by size, so text needs no terminating zero; the encoded stream
        // around it skips a UTF-8 byte order mark.
        rapidjson::MemoryStream bytes(text, size);
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
        rapidjson::Reader reader;
        // Iterative parsing keeps its state off the call stack, so nesting does not use that up.
        // Populate does not return the outcome, hence the captured flag.
        parsed = !reader.Parse<rapidjson::kParseIterativeFlag>(input, bound).IsError();
        return parsed;
    };
    // Populate keeps the document null when the parse stops.
    document.Populate(generator);
    if (parsed) {
        return nullptr;
    }
    document.SetNull();
    static_assert(kMaxJsonNesting == 512, "the refusal names the bound");
    return bound.tooDeep() ? "nested more than 512 levels" : "not JSON";
}

// Walks the tree with its own list instead of recursion. Only arrays and objects count as levels:
// with a limit of 1, [1,2] passes because its numbers at depth 2 are skipped, while [[1]] fails at
// the inner array.
bool jsonNestingWithin(const rapidjson::Value& value, int maxNesting)
{
    std::vector<std::pair<const rapidjson::Value*, int>> pending;
    pending.emplace_back(&value, 1);
    while (!pending.empty()) {
        // A copy, because pop_back destroys the entry.
        const auto [item, depth] = pending.back();
        pending.pop_back();
        if (!item->IsArray() && !item->IsObject()) {
            continue;
        }
        if (depth > maxNesting) {
            return false;
        }
        if (item->IsArray()) {
            for (const rapidjson::Value& element : item->GetArray()) {
                pending.emplace_back(&element, depth + 1);
            }
        } else {
            for (const auto& member : item->GetObject()) {
                pending.emplace_back(&member.value, depth + 1);
            }
        }
    }
    return true;
}

JsonValueHelper* JsonValueHelper::getInstance()
{
    // Created on first use, and again after destroyInstance; null when allocation fails.
    if (!jsonHelperInstance) {
        jsonHelperInstance = new (std::nothrow) JsonValueHelper();
    }
    return jsonHelperInstance;
}

void JsonValueHelper::destroyInstance()
{
    delete jsonHelperInstance;
    jsonHelperInstance = nullptr;
}

const rapidjson::Value& JsonValueHelper::getMember(const rapidjson::Value& root, const char* key) const
{
    const rapidjson::Value* member = findMember(root, key);
    return member ? *member : nullValue();
}

const rapidjson::Value& JsonValueHelper::getMemberElement(const rapidjson::Value& root, const char* key,
                                                          int index) const
{
    return getElement(getMember(root, key), index);
}

const rapidjson::Value& JsonValueHelper::getElement(const rapidjson::Value& root, int index) const
{
    // The check must come first: rapidjson's index operator asserts on a value that is not an
    // array and on an index past the end.
    return hasElement(root, index) ? root[static_cast<rapidjson::SizeType>(index)] : nullValue();
}

int JsonValueHelper::getInt(const rapidjson::Value& root, const char* key, int def) const
{
    const rapidjson::Value* member = findMember(root, key);
    if (!member || !member->IsNumber()) {
        return def;
    }
    if (member->IsInt()) {
        return member->GetInt();
    }
    // Other numbers go through double and lose their fraction: 2.9 gives 2, while 3000000000 is
    // out of range and gives the default. The comparison is negated so that NaN is refused as
    // well.
    const double value = member->GetDouble();
    if (!(value > static_cast<double>(std::numeric_limits<int>::min()) &&
          value < static_cast<double>(std::numeric_limits<int>::max()))) {
        return def;
    }
    return static_cast<int>(value);
}

float JsonValueHelper::getFloat(const rapidjson::Value& root, const char* key, float def) const
{
    const rapidjson::Value* member = findMember(root, key);
    return member && member->IsNumber() ? static_cast<float>(member->GetDouble()) : def;
}

bool JsonValueHelper::getBool(const rapidjson::Value& root, const char* key, bool def) const
{
    const rapidjson::Value* member = findMember(root, key);
    // A present value other than true reads as false, not as the default; the number 1 and the
    // string "true" both do.
    return member ? member->IsTrue() : def;
}

const char* JsonValueHelper::getString(const rapidjson::Value& root, const char* key, const char* def) const
{
    const rapidjson::Value* member = findMember(root, key);
    // The pointer leads into the JSON value, so it is valid only while that value lives unchanged.
    return member && member->IsString() ? member->GetString() : def;
}

int JsonValueHelper::getArraySize(const rapidjson::Value& root, const char* key, int def) const
{
    const rapidjson::Value* member = findMember(root, key);
    return member && member->IsArray() ? static_cast<int>(member->Size()) : def;
}

float JsonValueHelper::getFloatAt(const rapidjson::Value& root, const char* key, int index, float def) const
{
    const rapidjson::Value& element = getMemberElement(root, key, index);
    return element.IsNumber() ? static_cast<float>(element.GetDouble()) : def;
}

const char* JsonValueHelper::getStringAt(const rapidjson::Value& root, const char* key, int index,
                                         const char* def) const
{
    const rapidjson::Value& element = getMemberElement(root, key, index);
    return element.IsString() ? element.GetString() : def;
}

const rapidjson::Value& JsonValueHelper::getObjectAt(const rapidjson::Value& root, const char* key, int index) const
{
    return getMemberElement(root, key, index);
}

bool JsonValueHelper::hasMember(const rapidjson::Value& root, const char* key) const
{
    // Unlike the getters, this counts a member holding null as present.
    return key && root.IsObject() && root.HasMember(key);
}

bool JsonValueHelper::hasElement(const rapidjson::Value& array, int index) const
{
    return array.IsArray() && index >= 0 && static_cast<rapidjson::SizeType>(index) < array.Size();
}

} // namespace studio
