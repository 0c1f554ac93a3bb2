/*
 * Builds autoreleased text objects from strings, raw bytes, printf-style formats or files, all
 * through create. The number conversions use the C library parsers, so they read a leading number
 * and give 0 when there is none.
 */
#include "base/legacy/__String.h"

#include "base/FileSeam.h"
#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace e2d {

__String* __String::create(const std::string& text)
{
    auto* s = new (std::nothrow) __String(text);
    if (s)
        s->autorelease();
    return s;
}

__String* __String::createWithData(const unsigned char* bytes, size_t length)
{
    if (!bytes)
        return nullptr;
    // Text ends at the first NUL, as with a C string.
    const void* nul = std::memchr(bytes, 0, length);
    // The search is bounded by length, so the bytes need no terminator: 'a', 'b', 0, 'c' with
    // length 4 gives "ab".
    size_t n = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - bytes) : length;
    return create(std::string(reinterpret_cast<const char*>(bytes), n));
}

__String* __String::createWithFormat(const char* format, ...)
{
    __String* s = create("");
    // A null format yields an empty text object, not null.
    if (!s || !format)
        return s;
    std::vector<char> buffer(102400);
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    // For cut output n is the length that would have been needed, so the text is taken from the
    // terminated buffer and not by n. A negative n means a formatting error and leaves the text
    // empty.
    if (n >= 0)
        s->_string.assign(buffer.data());
    return s;
}

int __String::compare(const char* other) const
{
    // A null argument compares as empty text. Unlike isEqual, this stops at an embedded NUL.
    return std::strcmp(_string.c_str(), other ? other : "");
}

int __String::intValue() const
{
    // Trailing text is ignored: "12abc" gives 12 and "abc" gives 0.
    return _string.empty() ? 0 : std::atoi(_string.c_str());
}

unsigned int __String::uintValue() const
{
    // Parsed as a signed int, then converted, so "-1" gives the largest unsigned value.
    return _string.empty() ? 0u : static_cast<unsigned int>(std::atoi(_string.c_str()));
}

float __String::floatValue() const
{
    return _string.empty() ? 0.0f : static_cast<float>(std::atof(_string.c_str()));
}

double __String::doubleValue() const
{
    return _string.empty() ? 0.0 : std::atof(_string.c_str());
}

bool __String::boolValue() const
{
    // The match is exact, so "False", "0.0" and " 0" all count as true.
    return !(_string.empty() || _string == "0" || _string == "false");
}

bool __String::isEqual(const Ref* object) const
{
    // The cast gives null for a null pointer or an object of another class, and both compare
    // unequal.
    const auto* other = dynamic_cast<const __String*>(object);
    return other && other->_string == _string;
}

void __String::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__String* __String::clone() const
{
    return create(_string);
}

__String* __String::createWithContentsOfFile(const std::string& filename)
{
    FileSeam* files = FileSeam::get();
    if (!files)
        log("__String: cannot read \"%s\": no file system is installed", filename.c_str());
    // With no file system installed the result is an empty text object, so callers cannot tell
    // that case from an empty file.
    return create(files ? files->getStringFromFile(filename) : std::string());
}

} // namespace e2d
