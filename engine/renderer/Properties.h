#pragma once
// The text form of ".material" files read into a tree of namespaces. Each
// namespace has a word, an optional id, an optional parent id it inherits
// from, ordered "name = value" properties (duplicates allowed, values stay
// text until a typed getter converts them), ordered nested namespaces and
// "${name}" variables that values may refer to.
//
// Not reference counted: createNonRefCounted hands the caller a tree that it
// deletes. Files are outside input: a file larger than kMaxFileBytes or
// holding a NUL byte, nested deeper than kMaxDepth, growing past kMaxEntries
// namespaces and properties (inheritance copies included) or inheriting
// through a chain longer than kMaxInheritanceChain is refused whole with a
// log line. An inheritance cycle
// is logged and that inheritance skipped. Anything else that is damaged ends
// the namespace it is in, as the format says, and the enclosing one reads on.
// Main thread only; the iterators are per object.

#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace e2d {

class Properties {
public:
    enum Type {
        NONE = 0,
        STRING = 1,
        NUMBER = 2,
        VECTOR2 = 3,
        VECTOR3 = 4,
        VECTOR4 = 5,
        MATRIX = 6,
    };

    static constexpr size_t kMaxFileBytes = 1024u * 1024u;
    static constexpr int kMaxDepth = 64;
    static constexpr size_t kMaxEntries = 20000;
    static constexpr int kMaxInheritanceChain = 64;

    // url: a file path, optionally "#" and a namespace path separated by "/".
    // Null for an empty url, a refused file or a namespace path not found; a
    // missing or empty file gives an empty root.
    static Properties* createNonRefCounted(const std::string& url);
    // The same parse over bytes already in memory (name is for log lines).
    // Inheritance is resolved; null when the bytes are refused.
    static Properties* createFromText(const char* bytes, size_t size, const std::string& name);

    ~Properties();
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;

    // Null after the last; the call after a null starts at the first again.
    const char* getNextProperty();
    Properties* getNextNamespace();
    void rewind();

    // The first nested namespace whose id (or word, with searchNames) is id;
    // depth first when recurse is set.
    Properties* getNamespace(const char* id, bool searchNames = false, bool recurse = true) const;
    const char* getNamespace() const { return _namespace.c_str(); }
    const char* getId() const { return _id.c_str(); }
    const std::string& getParentId() const { return _parentId; }

    bool exists(const char* name) const;
    Type getType(const char* name = nullptr) const;

    // A null name means the property under the property iterator.
    const char* getString(const char* name = nullptr, const char* defaultValue = nullptr) const;
    bool setString(const char* name, const char* value);

    bool getBool(const char* name = nullptr, bool defaultValue = false) const;
    int getInt(const char* name = nullptr) const;
    long getLong(const char* name = nullptr) const;
    float getFloat(const char* name = nullptr) const;
    bool getMat4(const char* name, Mat4* out) const;
    bool getVec2(const char* name, Vec2* out) const;
    bool getVec3(const char* name, Vec3* out) const;
    bool getVec4(const char* name, Vec4* out) const;
    bool getQuaternionFromAxisAngle(const char* name, Quaternion* out) const;
    bool getColor(const char* name, Vec3* out) const;
    bool getColor(const char* name, Vec4* out) const;

    static bool parseVec2(const char* text, Vec2* out);
    static bool parseVec3(const char* text, Vec3* out);
    static bool parseVec4(const char* text, Vec4* out);
    static bool parseAxisAngle(const char* text, Quaternion* out);
    static bool parseColor(const char* text, Vec3* out);
    static bool parseColor(const char* text, Vec4* out);

    // Nearest first, up the enclosing namespaces.
    const char* getVariable(const char* name, const char* defaultValue = nullptr) const;
    // Writes the existing variable nearest the root, else adds one here.
    void setVariable(const char* name, const char* value);

private:
    struct PropertyPair {
        std::string name;
        std::string value;
    };
    struct Reader;
    struct Resolver;

    Properties() = default;
    Properties(std::string ns, std::string id, std::string parentId, Properties* parent);

    // Copies word, ids, properties and nested namespaces (parents pointing
    // into the copy); no variables.
    std::unique_ptr<Properties> cloneTree(Properties* parent, size_t* budget) const;
    const PropertyPair* findProperty(const char* name) const;

    std::string _namespace;
    std::string _id;
    std::string _parentId;
    std::vector<PropertyPair> _properties;
    size_t _propertyIt = kAtEnd;
    std::vector<std::unique_ptr<Properties>> _namespaces;
    size_t _namespaceIt = kAtEnd;
    std::unique_ptr<std::vector<PropertyPair>> _variables;
    std::string _dirPath;
    Properties* _parent = nullptr;

    static constexpr size_t kAtEnd = static_cast<size_t>(-1);
};

} // namespace e2d
