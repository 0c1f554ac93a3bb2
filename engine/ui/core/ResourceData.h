#pragma once
// Where a widget image came from, as the widgets' file getters report it:
// the texture type (0 a file, 1 a sprite-frame name), the file or frame
// name, and the property list of the frame's sheet (may be empty).

#include <string>

namespace e2d {
namespace ui {

struct ResourceData {
    int type = 0;
    std::string file;
    std::string plist;

    ResourceData() = default;
    ResourceData(int textureType, const std::string& fileName, const std::string& plistName)
        : type(textureType), file(fileName), plist(plistName)
    {
    }
};

} // namespace ui
} // namespace e2d
