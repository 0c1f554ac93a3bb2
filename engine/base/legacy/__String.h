#pragma once
// A reference-counted text object (the scripts know it as "CCString").

#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/legacy/DataVisitor.h"

#include <string>

namespace e2d {

class __String : public Ref, public Clonable {
public:
    // All autoreleased; null when out of memory.
    static __String* create(const std::string& text);
    // The bytes up to the first NUL (null for null bytes).
    static __String* createWithData(const unsigned char* bytes, size_t length);
    // printf-style; output longer than 102,399 characters is cut.
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    static __String*
    createWithFormat(const char* format, ...);
    // The whole file as text (empty when missing), read through FileSeam.
    static __String* createWithContentsOfFile(const std::string& filename);

    explicit __String(std::string text = std::string()) : _string(std::move(text)) {}

    const char* getCString() const
    {
        return _string.c_str();
    }
    const std::string& getString() const
    {
        return _string;
    }
    // Bytes.
    int length() const
    {
        return static_cast<int>(_string.size());
    }
    // strcmp of the texts.
    int compare(const char* other) const;

    int intValue() const;
    unsigned int uintValue() const;
    float floatValue() const;
    double doubleValue() const;
    // False for "", "0" and "false"; true otherwise.
    bool boolValue() const;

    // True for another __String with the same bytes.
    virtual bool isEqual(const Ref* object) const;
    virtual void acceptVisitor(DataVisitor& visitor);
    __String* clone() const override;

private:
    std::string _string;
};

} // namespace e2d
