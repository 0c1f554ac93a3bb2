#pragma once
// Receiver of the events SAXParser reads out of an XML document. The
// context is the SAXParser delivering the event; names, attributes and text
// are valid for the duration of the call only.

namespace e2d {

class SAXDelegator {
public:
    virtual ~SAXDelegator() = default;
    // atts: name, value, name, value, ..., null.
    virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    // len: bytes of text (it is not necessarily followed by a NUL).
    virtual void textHandler(void* ctx, const char* text, int len) = 0;
};

} // namespace e2d
