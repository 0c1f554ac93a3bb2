#pragma once
// One fuzz input through the property-list reader: whatever parses must
// write back out and read back to the same text. Shared by the libFuzzer
// target and the corpus replay test.

#include "platform/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string>

// "" when the input behaved, else what went wrong.
inline std::string runPropertyListInput(const uint8_t* data, size_t size)
{
    e2d::Value root;
    if (!e2d::PropertyList::parse(reinterpret_cast<const char*>(data), size, root, "fuzz input"))
        return "";
    std::string first;
    if (!e2d::PropertyList::serialize(root, first))
        return ""; // holds a date, data or other value without a written form
    e2d::Value again;
    if (!e2d::PropertyList::parse(first.data(), first.size(), again, "fuzz rewrite"))
        return "written form does not parse";
    std::string second;
    if (!e2d::PropertyList::serialize(again, second))
        return "written form does not write again";
    if (first != second)
        return "round trip changed the text";
    return "";
}
