#pragma once
// The environment of a process a test starts: this process's own, less the
// variables the test sets (each "NAME=value" replaces the one of that name,
// since the first of a name is the one a program reads) and those starting
// with one of the prefixes dropped ("GTEST_", "LD_PRELOAD="), then the
// test's settings. Hands posix_spawn or exec its array; the object holds the
// texts, so it lives as long as the array is used.

#include <unistd.h> // environ

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace e2d::test {

class ChildEnvironment {
public:
    explicit ChildEnvironment(std::vector<std::string> settings, const std::vector<std::string>& dropped = {})
        : _settings(std::move(settings))
    {
        for (char** e = environ; *e; ++e) {
            bool keep = true;
            for (const std::string& prefix : dropped)
                keep = keep && std::strncmp(*e, prefix.c_str(), prefix.size()) != 0;
            for (const std::string& setting : _settings) {
                const std::size_t equals = setting.find('=');
                keep = keep && (equals == std::string::npos || std::strncmp(*e, setting.c_str(), equals + 1) != 0);
            }
            if (keep)
                _pointers.push_back(*e);
        }
        for (std::string& setting : _settings)
            _pointers.push_back(setting.data());
        _pointers.push_back(nullptr);
    }
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;

    char** get() { return _pointers.data(); }

private:
    std::vector<std::string> _settings;
    std::vector<char*> _pointers;
};

} // namespace e2d::test
