/*
 * The constructor saves the variable's state before changing it and the destructor puts that state
 * back, so nested scopes unwind in reverse.
 */
#pragma once
// Sets an environment variable (or clears it, for null) for one scope.

#include <cstdlib>
#include <string>

namespace e2d::test {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name)
    {
        const char* old = std::getenv(name);
        _had = old != nullptr;
        if (_had)
            _old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (_had)
            ::setenv(_name.c_str(), _old.c_str(), 1);
        else
            ::unsetenv(_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string _name;
    std::string _old;
    // Tells a variable set to nothing from an absent one, since _old is empty for both.
    bool _had = false;
};

} // namespace e2d::test
