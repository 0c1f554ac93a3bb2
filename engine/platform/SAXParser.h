#pragma once
// Turns an XML document into start-element, end-element and text events for
// a SAXDelegator. Two readers: parse builds a document (entities expanded,
// whitespace kept) and visits it; parseIntrusive reads with the fast
// in-place reader (a leading UTF-8 byte-order mark skipped, the text ending
// at the end of the bytes or at a NUL).
//
// XML is outside input: a document larger than kMaxBytes, nested deeper
// than kMaxDepth or not well-formed is refused with a log line and delivers
// no event at all, so a delegator never acts on half a document. Not
// reference counted; keep it on the stack. Any thread, one parser per thread.

#include <cstddef>
#include <string>

namespace e2d {

class SAXDelegator;

class SAXParser {
public:
    static constexpr size_t kMaxBytes = 32u * 1024u * 1024u;
    static constexpr int kMaxDepth = 64;

    SAXParser() = default;

    // The encoding is ignored: documents are read as UTF-8.
    bool init(const char* encoding);
    void setDelegator(SAXDelegator* delegator) { _delegator = delegator; }
    SAXDelegator* getDelegator() const { return _delegator; }

    bool parse(const char* xmlData, size_t dataLength);
    // With `why`, a refusal's reason ("the file is empty", "not well-formed
    // XML: ...") goes there instead of the log, for a caller that names the
    // document in its own line.
    bool parse(const char* xmlData, size_t dataLength, std::string* why);
    // The whole file through FileUtils; false when it is missing or empty.
    bool parse(const std::string& filename);
    // The caller's bytes are not written to: the in-place reader works on a
    // private terminated copy.
    bool parseIntrusive(char* xmlData, size_t dataLength);

private:
    SAXDelegator* _delegator = nullptr;
};

} // namespace e2d
