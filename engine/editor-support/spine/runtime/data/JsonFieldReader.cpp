/*
 * Reads typed fields out of JSON objects and keeps an error text for values of the wrong kind. The
 * readers that take a key look it up with find, convert the value and report a mismatch through
 * fail, whose false they pass on. A caller should stop at the first false, since the next failure
 * overwrites the message.
 */
#include "editor-support/spine/runtime/data/JsonFieldReader.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace spine {

// A value that is not an object counts as lacking the key, so the keyed readers treat the field as
// missing.
const JsonFieldReader::Value* JsonFieldReader::find(const Value& object, const char* key)
{
    if (!object.IsObject())
        return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

bool JsonFieldReader::fail(const std::string& why)
{
    _error = _context.empty() ? why : _context + ": " + why;
    return false;
}

bool JsonFieldReader::toNumber(const Value& value, const char* what, float* out)
{
    if (!value.IsNumber())
        return fail(std::string(what) + " is not a number");
    const double d = value.GetDouble();
    // Checked before the cast, because converting a double beyond float's range is undefined
    // behaviour.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
        return fail(std::string(what) + " is out of range");
    *out = static_cast<float>(d);
    return true;
}

bool JsonFieldReader::toInteger(const Value& value, const char* what, int* out)
{
    if (!value.IsNumber())
        return fail(std::string(what) + " is not a number");
    const double d = value.GetDouble();
    // 3.0 passes as 3, while 3.5 and 1e10 are refused. The range check must precede the cast.
    if (!std::isfinite(d) || d < INT_MIN || d > INT_MAX || d != std::floor(d))
        return fail(std::string(what) + " is not an integer");
    *out = static_cast<int>(d);
    return true;
}

bool JsonFieldReader::number(const Value& object, const char* key, float fallback, float* out)
{
    // Only a missing key gives the fallback; an explicit null is refused as not a number, unlike
    // in boolean and text.
    const Value* v = find(object, key);
    if (!v) {
        *out = fallback;
        return true;
    }
    return toNumber(*v, (std::string("'") + key + "'").c_str(), out);
}

bool JsonFieldReader::integer(const Value& object, const char* key, int fallback, int* out)
{
    const Value* v = find(object, key);
    if (!v) {
        *out = fallback;
        return true;
    }
    return toInteger(*v, (std::string("'") + key + "'").c_str(), out);
}

bool JsonFieldReader::boolean(const Value& object, const char* key, bool fallback, bool* out)
{
    const Value* v = find(object, key);
    if (!v || v->IsNull()) {
        *out = fallback;
        return true;
    }
    if (!v->IsBool())
        return fail(std::string("'") + key + "' is neither true nor false");
    *out = v->GetBool();
    return true;
}

bool JsonFieldReader::text(const Value& object, const char* key, const std::string& fallback, std::string* out)
{
    const Value* v = find(object, key);
    if (!v || v->IsNull()) {
        *out = fallback;
        return true;
    }
    if (!v->IsString())
        return fail(std::string("'") + key + "' is not a string");
    out->assign(v->GetString(), v->GetStringLength());
    return true;
}

bool JsonFieldReader::color(const Value& object, const char* key, Color* out)
{
    std::string hex;
    if (!text(object, key, std::string(), &hex))
        return false;
    // text() fills in its fallback for a missing or null key, so the key is looked up again to
    // tell that case from a malformed colour. out then keeps the caller's value.
    const Value* v = find(object, key);
    if (!v || v->IsNull())
        return true;
    if (!Color::parseHex(hex, out))
        return fail(std::string("'") + key + "' is not a colour \"rrggbbaa\"");
    return true;
}

} // namespace spine
