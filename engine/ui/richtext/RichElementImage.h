#pragma once
// An image in a RichText, by file or sprite-frame name, at its natural size
// or at a width and height of the caller's.

#include "ui/richtext/RichElement.h"

#include <cstdint>
#include <string>

namespace e2d {
namespace ui {

class RichElementImage : public RichElement {
public:
    // Autoreleased. Texture type: 0 a file, 1 a sprite frame (the layout
    // decides by looking the name up).
    static RichElementImage* create(int tag, const Color3B& color, std::uint8_t opacity, const std::string& filePath,
                                    const std::string& url = "", int textureType = 0);

    // Width and height start at -1 (the natural size).
    bool init(int tag, const Color3B& color, std::uint8_t opacity, const std::string& filePath, const std::string& url,
              int textureType);

    const std::string& getFilePath() const { return _filePath; }
    int getTextureType() const { return _textureType; }
    void setWidth(int width) { _width = width; }
    int getWidth() const { return _width; }
    void setHeight(int height) { _height = height; }
    int getHeight() const { return _height; }
    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }

protected:
    RichElementImage() : RichElement(Type::IMAGE) {}

    std::string _filePath;
    int _textureType = 0;
    int _width = -1;
    int _height = -1;
    std::string _url;
};

} // namespace ui
} // namespace e2d
