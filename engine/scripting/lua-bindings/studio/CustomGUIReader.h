#pragma once
// A widget class defined by a script for the older UI files: the script
// gives a class name, a function that makes a new widget and a function that
// receives each widget's custom properties. The reader registers the class
// with the object factory (the first registration of a name keeps creating)
// and with GUIReader's parse maps (the newest reader of a name gets the
// properties). Readers live to the end of the run: the factory and GUIReader
// keep plain pointers to them. Scripts reach it as "ccs.CustomGUIReader".
// Main thread only.

#include "base/Ref.h"

#include <rapidjson/fwd.h>

#include <string>

struct lua_State;

namespace studio {

class CustomGUIReader : public e2d::Ref {
public:
    // A new reader holding its one reference (never autoreleased), set up by
    // init; null when it cannot be allocated. Handler ids of 0 mean no
    // function.
    static CustomGUIReader* create(const std::string& className, int createFunction, int setPropertiesFunction);

    void init(const std::string& className, int createFunction, int setPropertiesFunction);

    // The widget the create function returns, or null when it returns no
    // native object.
    e2d::Ref* createInstance();
    // Hands the set-properties function the class name, the widget and the
    // custom properties as compact JSON text, in that order.
    void applyCustomProperties(const std::string& className, e2d::Ref* widget, const rapidjson::Value& options);

    // Releases the two script functions.
    ~CustomGUIReader() override;

    const std::string& getClassName() const { return _className; }

private:
    CustomGUIReader() = default;

    std::string _className;
    int _createFunction = 0;
    int _setPropertiesFunction = 0;
};

} // namespace studio

namespace e2d {

// Declares "ccs.CustomGUIReader" with its one class function "create".
// Returns 1.
int registerCustomGUIReader(lua_State* L);

} // namespace e2d
