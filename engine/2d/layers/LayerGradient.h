#pragma once
// A colour layer whose four corners blend from a start colour (the node's
// own colour) to an end colour along a direction vector, computed per corner
// on the CPU. With compressed interpolation a diagonal vector still reaches
// the corners. A zero vector draws the plain displayed colour. Main thread
// only.

#include "2d/layers/LayerColor.h"

namespace e2d {

class LayerGradient : public LayerColor {
public:
    // Opaque black to opaque black, downwards.
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    ~LayerGradient() override;

    // "<LayerGradient | Tag = %d>"
    std::string getDescription() const override;
    bool init() override;
    void updateColor() override;

    bool initWithColor(const Color4B& start, const Color4B& end);
    // The start alpha goes to the start opacity; the node's opacity is 255.
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);
    using LayerColor::initWithColor;

    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return _realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(std::uint8_t opacity);
    std::uint8_t getStartOpacity() const { return _startOpacity; }
    void setEndOpacity(std::uint8_t opacity);
    std::uint8_t getEndOpacity() const { return _endOpacity; }
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return _alongVector; }
    void setCompressedInterpolation(bool compressed);
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

protected:
    LayerGradient() = default;

    Color3B _endColor{0, 0, 0};
    std::uint8_t _startOpacity = 255;
    std::uint8_t _endOpacity = 255;
    Vec2 _alongVector{0.0f, -1.0f};
    bool _compressedInterpolation = true;
};

} // namespace e2d
