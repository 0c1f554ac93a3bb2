#pragma once
// Getters with defaults through which the studio readers read JSON objects.
// A null or non-object root, a missing key, a null value or a value of
// another kind than the getter reads all give the default; indices are
// checked. Member lookup is linear and the first member of a name wins.

#include <rapidjson/document.h>

#include <cstddef>

namespace studio {

// Arrays and objects nested deeper than this are refused by parseJsonText:
// far deeper than any file the editor writes (a layout record costs two
// levels), shallow enough for every recursive walk of a parsed value.
constexpr int kMaxJsonNesting = 512;
// Longer texts are refused by parseJsonText (each reader may bound its own
// files tighter).
constexpr std::size_t kMaxJsonTextSize = 32u << 20;

// The one way JSON text from outside is parsed: at most kMaxJsonTextSize
// bytes, without recursion, stopping as soon as arrays or objects nest
// deeper than kMaxJsonNesting. Null on success; otherwise the reason ("not
// JSON", "nested more than 512 levels", "longer than 32 MiB") for the
// caller's one log line, with `document` left null.
const char* parseJsonText(rapidjson::Document& document, const char* text, std::size_t size);

// True when no array or object inside `value` nests deeper than
// `maxNesting` levels (`value` itself counts as one); walks without
// recursion.
bool jsonNestingWithin(const rapidjson::Value& value, int maxNesting);

class JsonValueHelper {
public:
    static JsonValueHelper* getInstance();
    static void destroyInstance();

    // The member, or a shared null value.
    const rapidjson::Value& getMember(const rapidjson::Value& root, const char* key) const;
    // Element `index` of the array member, or the shared null value.
    const rapidjson::Value& getMemberElement(const rapidjson::Value& root, const char* key, int index) const;
    // Element `index` of the array root, or the shared null value.
    const rapidjson::Value& getElement(const rapidjson::Value& root, int index) const;

    int getInt(const rapidjson::Value& root, const char* key, int def = 0) const;
    float getFloat(const rapidjson::Value& root, const char* key, float def = 0.0f) const;
    // True only for JSON true; any other non-null value is false.
    bool getBool(const rapidjson::Value& root, const char* key, bool def = false) const;
    const char* getString(const rapidjson::Value& root, const char* key, const char* def = nullptr) const;
    int getArraySize(const rapidjson::Value& root, const char* key, int def = 0) const;

    float getFloatAt(const rapidjson::Value& root, const char* key, int index, float def = 0.0f) const;
    const char* getStringAt(const rapidjson::Value& root, const char* key, int index, const char* def = nullptr) const;
    // The element, or the shared null value.
    const rapidjson::Value& getObjectAt(const rapidjson::Value& root, const char* key, int index) const;

    bool isPresent(const rapidjson::Value& value) const { return !value.IsNull(); }
    bool hasMember(const rapidjson::Value& root, const char* key) const;
    bool hasElement(const rapidjson::Value& array, int index) const;

private:
    JsonValueHelper() = default;
};

} // namespace studio
