#pragma once
// One fuzz input as the name of an entry in a writable folder, which anyone
// may have put there: the first byte picks the file being written
// ("save.txt" or "UserDefault.prefs"), the rest is the name. A name taken
// for a temporary file of that file (and so removed when nobody holds it)
// must be exactly "<file>.tmp.<id>.<serial>" as a writer makes it: both
// numbers in decimal as they print, the id from 1 to INT_MAX, the serial
// at most UINT_MAX; every other name is left alone. Shared by the libFuzzer
// target and the corpus replay test.

#include "platform/AtomicFileWriter.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

// Whether `text` is `least`..`most` written as a writer writes a number.
inline bool temporaryNameNumber(const std::string& text, unsigned long long least, unsigned long long most)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long value = std::stoull(text);
    return value >= least && value <= most && std::to_string(value) == text;
}

// "" when the input behaved, else what went wrong.
inline std::string runTemporaryNameInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return "";
    const std::string file = data[0] % 2 ? "save.txt" : "UserDefault.prefs";
    const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string prefix = file + ".tmp.";
    bool writersName = false;
    if (name.compare(0, prefix.size(), prefix) == 0) {
        const std::string numbers = name.substr(prefix.size());
        const std::size_t dot = numbers.find('.');
        writersName = dot != std::string::npos && temporaryNameNumber(numbers.substr(0, dot), 1, INT_MAX) &&
                      temporaryNameNumber(numbers.substr(dot + 1), 0, UINT_MAX);
    }
    const bool taken = e2d::AtomicFileWriter::isTemporaryNameOf(name, file);
    if (taken == writersName)
        return "";
    return (taken ? "took \"" : "missed \"") + name + "\" for a temporary file of " + file;
}
