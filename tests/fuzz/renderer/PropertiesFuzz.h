#pragma once
// One fuzz input through the material-file reader: whatever it accepts must
// walk cleanly through every getter. Shared by the libFuzzer target and the
// corpus replay test.

#include "renderer/Properties.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

inline void walkPropertiesForFuzz(e2d::Properties* p, int depth)
{
    if (depth > e2d::Properties::kMaxDepth + 1)
        return;
    p->rewind();
    while (const char* name = p->getNextProperty()) {
        const std::string key = name;
        (void)p->getType(key.c_str());
        (void)p->getString(nullptr, "");
        (void)p->getBool(key.c_str(), false);
        (void)p->getFloat(key.c_str());
        e2d::Vec4 v4;
        (void)p->getVec4(key.c_str(), &v4);
        e2d::Mat4 m;
        (void)p->getMat4(key.c_str(), &m);
        e2d::Vec3 c;
        (void)p->getColor(key.c_str(), &c);
        e2d::Quaternion q;
        (void)p->getQuaternionFromAxisAngle(key.c_str(), &q);
    }
    while (e2d::Properties* nested = p->getNextNamespace())
        walkPropertiesForFuzz(nested, depth + 1);
    (void)p->getNamespace(p->getId(), false, true);
}

// "" when the input behaved, else what went wrong.
inline std::string runPropertiesInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<e2d::Properties> root(
        e2d::Properties::createFromText(reinterpret_cast<const char*>(data), size, "fuzz input"));
    if (!root)
        return "";
    walkPropertiesForFuzz(root.get(), 0);
    if (root->getNamespace()[0] != '\0')
        return "the root has a namespace word";
    return "";
}
