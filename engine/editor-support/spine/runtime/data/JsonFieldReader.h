#pragma once
// Typed reads of the members of a JSON object, with defaults for missing
// members. A member of the wrong type or out of range is an error: the read
// returns false and error() says which member and why, so the skeleton
// reader can refuse the file with one line.

#include "editor-support/spine/runtime/data/Color.h"

#include <rapidjson/document.h>

#include <string>

namespace spine {

class JsonFieldReader {
public:
    using Value = rapidjson::Value;

    // The member, or null when it is absent or object is not an object.
    static const Value* find(const Value& object, const char* key);
    static std::string memberName(const Value::ConstMemberIterator& it)
    {
        return std::string(it->name.GetString(), it->name.GetStringLength());
    }

    // A finite number that fits a float.
    bool number(const Value& object, const char* key, float fallback, float* out);
    bool integer(const Value& object, const char* key, int fallback, int* out);
    bool boolean(const Value& object, const char* key, bool fallback, bool* out);
    // A JSON null counts as absent.
    bool text(const Value& object, const char* key, const std::string& fallback, std::string* out);
    // A hexadecimal "rrggbbaa"; out is untouched when the member is absent.
    bool color(const Value& object, const char* key, Color* out);

    // A float from a JSON value (an array element).
    bool toNumber(const Value& value, const char* what, float* out);
    bool toInteger(const Value& value, const char* what, int* out);

    // Sets the error (with the current context in front); returns false.
    bool fail(const std::string& why);
    // Named in front of every error until changed ("bone 'arm'").
    void setContext(const std::string& context) { _context = context; }
    const std::string& error() const { return _error; }

private:
    std::string _context;
    std::string _error;
};

} // namespace spine
