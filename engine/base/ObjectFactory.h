#pragma once
// Process-wide registry from a class name ("ButtonReader") to a way of making
// an instance. Widget and reader classes register through a static TInfo
// before main runs; layout and scene readers then create objects by the
// class name found in a file. The registry never forgets an entry and is
// never destroyed.

#include <functional>
#include <string>
#include <unordered_map>

namespace e2d {

class Ref;

class ObjectFactory {
public:
    using CreatorFunction = Ref* (*)();
    using CreatorCallable = std::function<Ref*()>;

    struct TInfo {
        TInfo() = default;
        // Registers itself at once: a static TInfo per class fills the
        // registry during static initialisation.
        TInfo(const std::string& typeName, CreatorFunction creator);
        TInfo(const TInfo& other) = default;
        TInfo& operator=(const TInfo& other) = default;
        ~TInfo();

        std::string typeName;
        CreatorFunction creatorFunction = nullptr;
        CreatorCallable creatorCallable;
    };

    // Null only when the registry could not be allocated.
    static ObjectFactory* getInstance();

    // Stores a copy under the info's type name. The first registration of a
    // name wins; later ones are refused.
    void registerType(const TInfo& info);

    // A new object from the creator function if set, else from the creator
    // callable; null for a name that is not registered.
    Ref* createObject(const std::string& typeName);

    bool isRegistered(const std::string& typeName) const;

    virtual ~ObjectFactory() = default;

private:
    ObjectFactory();
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    std::unordered_map<std::string, TInfo> _types;
};

} // namespace e2d
