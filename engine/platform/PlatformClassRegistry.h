#pragma once
// The classes and methods that scripts may call by name on the platform side
// (the run-time lookup behind the scripts' static-method bridge). Only what
// is registered here can be reached: a class is a name, a method is a
// selector ("getNetworkType", or "callPlatformFunc:" for a method that takes
// one dictionary of named arguments) with its return type code and a callable.
//
// Return type codes: "" no value, "@" an object (any Value), "B" a boolean,
// "i" an integer, "f" a number; any other code is kept and reported to the
// caller as unsupported.
//
// Arguments arrive as a ValueMap (null for a method without arguments):
// booleans as BOOLEAN, numbers as DOUBLE, strings as STRING and script
// functions as INTEGER function ids.
//
// Main thread only. Callables may throw std::exception; the bridge reports
// that to the script.

#include "base/Value.h"

#include <functional>
#include <map>
#include <string>

namespace e2d {

class PlatformClassRegistry {
public:
    using Method = std::function<Value(const ValueMap* arguments)>;

    struct MethodEntry {
        std::string returnType;
        Method call;
    };

    static PlatformClassRegistry* getInstance();
    static void destroyInstance();

    // Adds or replaces one method of a class (the class exists from its first
    // method on). Refuses, with a log line, a class name or selector that is
    // not a well-formed name (see isValidSelector) or an empty callable.
    bool registerMethod(const std::string& className, const std::string& selector, const std::string& returnType,
                        Method call);
    // Forgets the class and all its methods.
    void removeClass(const std::string& className);

    bool hasClass(const std::string& className) const;
    // Null when the class has no method of that selector.
    const MethodEntry* findMethod(const std::string& className, const std::string& selector) const;

    // A selector is one or more letters, digits and underscores not starting
    // with a digit, optionally followed by one ":".
    static bool isValidSelector(const std::string& selector);
    static bool isValidClassName(const std::string& className);

private:
    PlatformClassRegistry() = default;

    std::map<std::string, std::map<std::string, MethodEntry>> _classes;
};

} // namespace e2d
