#pragma once
// One entry of a RichText: a text run, an image, a node of the caller's, or
// a forced line break. Elements are plain data; the rich text turns them
// into child widgets when it lays out. Main thread only.

#include "base/Ref.h"
#include "math/Color3B.h"

#include <cstdint>
#include <string>

namespace e2d {
namespace ui {

class RichElement : public Ref {
public:
    enum class Type : std::int32_t {
        TEXT = 0,
        IMAGE = 1,
        CUSTOM = 2,
        NEWLINE = 3,
    };

    ~RichElement() override = default;

    // Stores the common fields and empties the script parameter.
    bool init(int tag, const Color3B& color, std::uint8_t opacity);

    bool equalType(Type type) const { return _type == type; }
    Type getType() const { return _type; }
    int getTag() const { return _tag; }
    void setColor(const Color3B& color) { _color = color; }
    const Color3B& getColor() const { return _color; }
    std::uint8_t getOpacity() const { return _opacity; }
    // Free text for scripts; an image's becomes its widget's script parameter.
    void setLuaParam(const std::string& param) { _luaParam = param; }
    const std::string& getLuaParam() const { return _luaParam; }

protected:
    explicit RichElement(Type type) : _type(type) {}

    Type _type;
    int _tag = 0;
    Color3B _color{255, 255, 255};
    std::uint8_t _opacity = 255;
    std::string _luaParam;
};

} // namespace ui
} // namespace e2d
