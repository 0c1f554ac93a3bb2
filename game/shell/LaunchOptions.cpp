/*
 * Turns a small text file of "key = value" lines into start-up options, and holds the strict
 * integer check that the width and height lines go through. loadFile reads the whole text, parses
 * each line into a copy of the options and assigns that copy back after the last line, so a bad
 * line leaves the object as it was. A line goes from trimmed text to a key and
 * whitespace-separated fields, then through parseFloat or parseInteger; a refusal comes back as a
 * message that starts with the path and line number.
 */
#include "shell/LaunchOptions.h"

#include "platform/RegularFile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace e2d {

namespace {

std::string trimmed(const std::string& s)
{
    // '\r' is in the set because getline removes only '\n', so a line from a CRLF file would
    // otherwise keep it.
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::vector<std::string> fields(const std::string& s)
{
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string word;
    while (in >> word)
        out.push_back(word);
    return out;
}

// A finite decimal number with nothing after it.
bool parseFloat(const std::string& text, float* value)
{
    if (text.empty())
        return false;
    // strtod reports overflow through errno but does not clear it on success, so an old error
    // would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The end check refuses "0.5x", where strtod stops at the x. isfinite refuses "inf" and "nan",
    // which strtod accepts.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v))
        return false;
    *value = static_cast<float>(v);
    return true;
}

} // namespace

bool LaunchOptions::parseInteger(const std::string& text, long long lowest, long long highest, long long* value,
                                 std::string* why)
{
    const auto fail = [&](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    std::size_t digits = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    // Empty text gives 0 == 0 and a lone "-" gives 1 == 1, so both are refused for having no
    // digits.
    if (digits == text.size())
        return fail("not a whole number");
    // The characters are checked by hand because strtoll would skip leading spaces and stop
    // quietly at trailing text.
    for (std::size_t i = digits; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return fail("not a whole number");
    }
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    // strtoll clamps what does not fit: the clamped value is out of range
    // below unless the range itself reaches that far.
    const bool overflow = errno == ERANGE;
    if (v < lowest || (overflow && v < 0))
        return fail("must be at least " + std::to_string(lowest));
    if (v > highest || overflow)
        return fail("must be at most " + std::to_string(highest));
    *value = v;
    return true;
}

bool LaunchOptions::loadFile(const std::string& path, std::string* error)
{
    std::string text;
    const std::string why = readRegularFile(path, kMaxFileBytes, &text);
    if (!why.empty()) {
        if (error)
            *error = "cannot read " + path + ": " + why;
        return false;
    }
    std::istringstream in(text);
    // Keys absent from the file keep the value they had before the call, and a repeated key takes
    // the value of its last line.
    LaunchOptions read = *this;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == '#')
            continue;
        // Only the first '=' splits the line: "width = 1=2" has the value "1=2", which
        // parseInteger then refuses.
        const std::size_t eq = text.find('=');
        if (eq == std::string::npos) {
            if (error)
                *error = where + "expected key = value";
            return false;
        }
        const std::string key = trimmed(text.substr(0, eq));
        const std::vector<std::string> values = fields(text.substr(eq + 1));
        std::string why;
        if (key == "clear_color") {
            if (values.size() != 4) {
                why = "expected 4 numbers (red green blue alpha), got " + std::to_string(values.size());
            } else {
                // The loop ends at the first bad component, so the message names that one.
                for (int i = 0; i < 4 && why.empty(); ++i) {
                    float c = 0.f;
                    if (!parseFloat(values[i], &c))
                        why = "'" + values[i] + "' is not a number";
                    else if (c < 0.f || c > 1.f)
                        why = values[i] + " is outside 0..1";
                    else
                        read.clearColor[i] = c;
                }
            }
        } else if (key == "width" || key == "height") {
            long long v = 0;
            if (values.size() != 1)
                why = "expected 1 number, got " + std::to_string(values.size());
            else if (!parseInteger(values[0], 1, 8192, &v, &why))
                why = "'" + values[0] + "' " + why;
            else
                (key == "width" ? read.width : read.height) = static_cast<int>(v);
        } else {
            if (error)
                *error = where + "unknown key '" + key + "' (known: clear_color, width, height)";
            return false;
        }
        if (!why.empty()) {
            if (error)
                *error = where + "bad value for '" + key + "': " + why;
            return false;
        }
    }
    *this = read;
    return true;
}

} // namespace e2d
