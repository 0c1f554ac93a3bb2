/*
 * Keeps a table from class name to selector to callable, held by one lazily made instance.
 * Registration checks both names before storing anything, so the table holds only well-formed
 * entries, while lookups need no check and simply miss on a malformed name. The file-local helpers
 * define what a name is, and the selector check reuses them after setting aside a trailing colon.
 */
#include "platform/PlatformClassRegistry.h"

#include "base/Log.h"

#include <cctype>

namespace e2d {

namespace {

PlatformClassRegistry* s_platformClassRegistry = nullptr;

bool registryIsNameStart(char c)
{
    // The cast matters because std::isalpha is undefined for negative values, which a plain char
    // can hold for bytes above 127.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool registryIsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Identifier characters only, not starting with a digit; at most 256 long.
bool registryIsName(const std::string& text, std::size_t length)
{
    // The length test comes first, so text[0] is read only when there is a character to check.
    if (length == 0 || length > 256 || !registryIsNameStart(text[0]))
        return false;
    for (std::size_t i = 1; i < length; ++i) {
        if (!registryIsNameChar(text[i]))
            return false;
    }
    return true;
}

} // namespace

PlatformClassRegistry* PlatformClassRegistry::getInstance()
{
    if (!s_platformClassRegistry)
        s_platformClassRegistry = new PlatformClassRegistry();
    return s_platformClassRegistry;
}

void PlatformClassRegistry::destroyInstance()
{
    // Pointers handed out by getInstance and findMethod dangle after this. Clearing the pointer
    // lets a later getInstance start again with an empty registry.
    delete s_platformClassRegistry;
    s_platformClassRegistry = nullptr;
}

bool PlatformClassRegistry::isValidClassName(const std::string& className)
{
    return registryIsName(className, className.size());
}

bool PlatformClassRegistry::isValidSelector(const std::string& selector)
{
    // The colon is left out of the checked length: "callPlatformFunc:" has 17 characters and 16
    // are checked. A lone ":" leaves length 0 and is refused, and so is "a:b:", whose inner colon
    // is no name character.
    const bool takesArguments = !selector.empty() && selector.back() == ':';
    return registryIsName(selector, takesArguments ? selector.size() - 1 : selector.size());
}

bool PlatformClassRegistry::registerMethod(const std::string& className, const std::string& selector,
                                           const std::string& returnType, Method call)
{
    if (!isValidClassName(className) || !isValidSelector(selector) || !call) {
        log("PlatformClassRegistry: refusing method '%.64s' of class '%.64s': %s", selector.c_str(), className.c_str(),
            call ? "not a well-formed name" : "no callable");
        return false;
    }
    // Registering a selector again overwrites the entry in place, so a pointer from an earlier
    // findMethod then sees the new callable.
    _classes[className][selector] = MethodEntry{returnType, std::move(call)};
    return true;
}

void PlatformClassRegistry::removeClass(const std::string& className)
{
    _classes.erase(className);
}

bool PlatformClassRegistry::hasClass(const std::string& className) const
{
    return _classes.count(className) != 0;
}

const PlatformClassRegistry::MethodEntry* PlatformClassRegistry::findMethod(const std::string& className,
                                                                            const std::string& selector) const
{
    auto cls = _classes.find(className);
    if (cls == _classes.end())
        return nullptr;
    // The returned pointer refers into the map: adding other methods leaves it valid, removing the
    // class does not.
    auto method = cls->second.find(selector);
    return method == cls->second.end() ? nullptr : &method->second;
}

} // namespace e2d
