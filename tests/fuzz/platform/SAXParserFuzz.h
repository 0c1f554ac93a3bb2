#pragma once
// One fuzz input through both XML readers: neither may crash, and what the
// in-place reader accepts must come out as balanced events no deeper than
// its limit. Shared by the libFuzzer target and the corpus replay test.

#include "platform/SAXDelegator.h"
#include "platform/SAXParser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SaxFuzzDelegator : public e2d::SAXDelegator {
public:
    void startElement(void*, const char* name, const char** atts) override
    {
        names.push_back(name);
        if (static_cast<int>(names.size()) > maxDepth)
            maxDepth = static_cast<int>(names.size());
        for (const char** a = atts; *a; a += 2)
            if (!a[1])
                problem = "attribute without a value";
    }
    void endElement(void*, const char* name) override
    {
        if (names.empty() || names.back() != name)
            problem = "unbalanced end of " + std::string(name);
        else
            names.pop_back();
    }
    void textHandler(void*, const char* text, int len) override
    {
        if (!text || len < 0)
            problem = "bad text";
    }

    std::vector<std::string> names;
    int maxDepth = 0;
    std::string problem;
};

// "" when the input behaved, else what went wrong.
inline std::string runSaxParserInput(const uint8_t* data, size_t size)
{
    {
        SaxFuzzDelegator d;
        e2d::SAXParser parser;
        parser.setDelegator(&d);
        const bool ok = parser.parse(reinterpret_cast<const char*>(data), size);
        if (!d.problem.empty())
            return "parse: " + d.problem;
        if (!ok && d.maxDepth > 0)
            return "parse: events from a refused document";
        if (ok && !d.names.empty())
            return "parse: elements left open";
    }
    SaxFuzzDelegator d;
    e2d::SAXParser parser;
    parser.setDelegator(&d);
    std::vector<char> bytes(data, data + size);
    const bool ok = parser.parseIntrusive(bytes.data(), bytes.size());
    if (!d.problem.empty())
        return "parseIntrusive: " + d.problem;
    if (!ok && d.maxDepth > 0)
        return "parseIntrusive: events from a refused document";
    if (ok && !d.names.empty())
        return "parseIntrusive: elements left open";
    // A self-closing element sits one level below the deepest open one.
    if (d.maxDepth > e2d::SAXParser::kMaxDepth + 1)
        return "parseIntrusive: nested past the limit";
    return "";
}
