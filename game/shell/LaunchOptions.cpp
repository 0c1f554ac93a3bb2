#include "shell/LaunchOptions.h"

#include <fstream>
#include <sstream>

namespace e2d {

bool LaunchOptions::loadFile(const std::string& path, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    LaunchOptions read = *this;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            if (error)
                *error = path + ":" + std::to_string(lineNumber) + ": expected key = value";
            return false;
        }
        std::string key = line.substr(0, eq);
        key.erase(key.find_last_not_of(" \t") + 1);
        std::istringstream value(line.substr(eq + 1));
        bool ok = true;
        if (key == "clear_color") {
            ok = static_cast<bool>(value >> read.clearColor[0] >> read.clearColor[1] >> read.clearColor[2] >>
                                   read.clearColor[3]);
            for (float c : read.clearColor)
                ok = ok && c >= 0.f && c <= 1.f;
        } else if (key == "width") {
            ok = static_cast<bool>(value >> read.width) && read.width > 0 && read.width <= 8192;
        } else if (key == "height") {
            ok = static_cast<bool>(value >> read.height) && read.height > 0 && read.height <= 8192;
        }
        if (!ok) {
            if (error)
                *error = path + ":" + std::to_string(lineNumber) + ": bad value for '" + key + "'";
            return false;
        }
    }
    *this = read;
    return true;
}

} // namespace e2d
