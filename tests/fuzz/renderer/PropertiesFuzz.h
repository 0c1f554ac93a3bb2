#pragma once
// One fuzz input through the material-file reader. Whatever it accepts must
// walk cleanly through every getter, list the same tree on a second walk,
// stay within the entry and depth limits, keep colour channels in [0, 1] and,
// written back as text, read back as the same tree. Shared by the libFuzzer
// target and the corpus replay test.

#include "renderer/Properties.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace propsfuzz {

// What a namespace holds, read through the public iterators.
struct Tree {
    std::string word;
    std::string id;
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<Tree> nested;

    bool operator==(const Tree& o) const
    {
        return word == o.word && id == o.id && properties == o.properties && nested == o.nested;
    }
};

inline bool isPlainWord(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-'))
            return false;
    return true;
}

// A value the text form can carry unchanged: one line, trimmed, no braces,
// no variable reference, no comment opener.
inline bool isPlainValue(const std::string& s)
{
    if (s.empty() || std::isspace(static_cast<unsigned char>(s.front())) ||
        std::isspace(static_cast<unsigned char>(s.back())))
        return false;
    for (char c : s)
        if (c == '\n' || c == '\r' || c == '{' || c == '}' || c == '$' || c == '/' || c == '\0')
            return false;
    return true;
}

// A name of the form "${x}" given to a getter reads the variable x, not a
// property (a bare word line can still list a property of that name).
inline bool namesAVariable(const std::string& name)
{
    return name.size() >= 4 && name.compare(0, 2, "${") == 0 && name.back() == '}';
}

// Reads the tree; "" or what broke. plain: every word, id, name and value
// can be written back as text unchanged. count: namespaces and properties.
inline std::string readTree(e2d::Properties* p, int depth, Tree* out, bool* plain, size_t* count)
{
    if (depth > e2d::Properties::kMaxDepth)
        return "a tree deeper than the nesting limit";
    out->word = p->getNamespace();
    out->id = p->getId();
    if (depth > 0 && (!isPlainWord(out->word) || (!out->id.empty() && !isPlainWord(out->id))))
        *plain = false;
    // A name may be given more than once: the getters given a name read its
    // first property, the ones given none the property under the iterator.
    std::map<std::string, const char*> firstValues;
    p->rewind();
    while (const char* name = p->getNextProperty()) {
        if (!p->exists(name))
            return std::string("a listed property does not exist: ") + name;
        const char* value = p->getString();
        const char* first = firstValues.emplace(name, value).first->second;
        const char* named = p->getString(name);
        if (!namesAVariable(name) &&
            ((named == nullptr) != (first == nullptr) || (named && std::strcmp(named, first) != 0)))
            return std::string("a name does not read its first property: ") + name;
        if (!value) {
            // Only a value naming a variable defined nowhere up the chain
            // has none: it reads as missing, as the getters' defaults say.
            if (p->getType() != e2d::Properties::NONE)
                return std::string("a property without a value has a type: ") + name;
            out->properties.emplace_back(name, "${}");
            *plain = false;
            ++*count;
            continue;
        }
        if (p->getType() == e2d::Properties::NONE)
            return std::string("a listed property has no type: ") + name;
        out->properties.emplace_back(name, value);
        if (!isPlainWord(name) || !isPlainValue(value))
            *plain = false;
        ++*count;
    }
    while (e2d::Properties* nested = p->getNextNamespace()) {
        out->nested.emplace_back();
        ++*count;
        const std::string problem = readTree(nested, depth + 1, &out->nested.back(), plain, count);
        if (!problem.empty())
            return problem;
    }
    p->rewind();
    return "";
}

inline void writeTree(const Tree& t, int depth, std::string* out)
{
    const std::string indent(size_t(depth) * 2, ' ');
    for (const auto& property : t.properties)
        *out += indent + property.first + " = " + property.second + "\n";
    for (const Tree& nested : t.nested) {
        *out += indent + nested.word + (nested.id.empty() ? "" : " " + nested.id) + "\n" + indent + "{\n";
        writeTree(nested, depth + 1, out);
        *out += indent + "}\n";
    }
}

} // namespace propsfuzz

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
        e2d::Quaternion q;
        (void)p->getQuaternionFromAxisAngle(key.c_str(), &q);
    }
    while (e2d::Properties* nested = p->getNextNamespace())
        walkPropertiesForFuzz(nested, depth + 1);
    (void)p->getNamespace(p->getId(), false, true);
}

// Colours come from two hex digits a channel: every channel within [0, 1].
inline std::string checkColours(e2d::Properties* p, int depth)
{
    if (depth > e2d::Properties::kMaxDepth + 1)
        return "";
    p->rewind();
    while (const char* name = p->getNextProperty()) {
        const std::string key = name;
        e2d::Vec3 c3;
        e2d::Vec4 c4;
        const bool has3 = p->getColor(key.c_str(), &c3);
        const bool has4 = p->getColor(key.c_str(), &c4);
        if (has3 && has4)
            return "one value read as both an RGB and an RGBA colour";
        for (float v : {c3.x, c3.y, c3.z, c4.x, c4.y, c4.z, c4.w})
            if (!(v >= 0.0f && v <= 1.0f))
                return "a colour channel outside [0, 1]: " + key;
    }
    while (e2d::Properties* nested = p->getNextNamespace()) {
        const std::string problem = checkColours(nested, depth + 1);
        if (!problem.empty())
            return problem;
    }
    p->rewind();
    return "";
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

    propsfuzz::Tree tree;
    bool plain = true;
    size_t count = 0;
    std::string problem = propsfuzz::readTree(root.get(), 0, &tree, &plain, &count);
    if (!problem.empty())
        return problem;
    if (count > e2d::Properties::kMaxEntries)
        return "an accepted tree of " + std::to_string(count) + " entries";
    // A second pass over the same tree lists the same things.
    propsfuzz::Tree again;
    bool plainAgain = true;
    size_t countAgain = 0;
    problem = propsfuzz::readTree(root.get(), 0, &again, &plainAgain, &countAgain);
    if (!problem.empty() || !(again == tree))
        return "a second walk listed a different tree";
    problem = checkColours(root.get(), 0);
    if (!problem.empty())
        return problem;

    // Written back as text and read again, a tree of plain words and values
    // comes out the same (inheritance is already copied in).
    if (plain) {
        std::string text;
        propsfuzz::writeTree(tree, 0, &text);
        std::unique_ptr<e2d::Properties> copy(e2d::Properties::createFromText(text.data(), text.size(), "fuzz copy"));
        if (!copy)
            return "the tree written back was refused";
        propsfuzz::Tree back;
        bool plainBack = true;
        size_t countBack = 0;
        problem = propsfuzz::readTree(copy.get(), 0, &back, &plainBack, &countBack);
        if (!problem.empty())
            return "the tree written back: " + problem;
        if (!(back == tree))
            return "the tree changed on the way back:\n" + text;
    }
    return "";
}
