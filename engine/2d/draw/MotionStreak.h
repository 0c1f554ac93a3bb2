#pragma once
// A fading textured ribbon behind a moving point. The position operations
// move the ribbon's head, not the node (which stays at its parent's origin,
// unrotated and unscaled, so the head is in the parent's coordinates). Each
// frame the points age by dt / fade, dead points are dropped, the head is
// appended when it has moved far enough, and a triangle strip of constant
// width runs along the points, its alpha falling from 255 at the head to 0
// at the tail. The arrays are sized once, from the fade time and the
// frame interval; when full, the head waits for points to die.
//
// A fade time that is not positive, or one needing more than
// kMaxPointsLimit points, is refused at init with a log line. Main thread
// only.

#include "2d/core/Node.h"
#include "2d/core/TextureProtocol.h"
#include "renderer/CustomCommand.h"
#include "renderer/VertexTypes.h"

#include <string>
#include <vector>

namespace e2d {

class Texture2D;

class MotionStreak : public Node, public TextureProtocol {
public:
    static constexpr unsigned int kMaxPointsLimit = 1u << 16;

    // minSeg -1 means a fifth of the stroke. Null when init fails.
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path);
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);
    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path);
    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

    // Recolours the live ribbon at once (setColor alone affects only points
    // appended later); alphas stay.
    void tintWithColor(const Color3B& color);
    // Drops every point: the ribbon vanishes at once.
    void reset();

    bool isFastMode() const { return _fastMode; }
    void setFastMode(bool fastMode) { _fastMode = fastMode; }
    float getStroke() const { return _stroke; }
    // Affects only vertices computed afterwards.
    void setStroke(float stroke) { _stroke = stroke; }
    bool isStartingPositionInitialized() const { return _startingPositionInitialized; }
    void setStartingPositionInitialized(bool value) { _startingPositionInitialized = value; }

    unsigned int getMaxPoints() const { return _maxPoints; }
    unsigned int getPointCount() const { return _nuPoints; }
    // Two per live point, 2 x getPointCount() in use.
    const Vec2* getVertices() const { return _vertices.data(); }
    const std::uint8_t* getColors() const { return _colorPointer.data(); }
    const Tex2F* getTexCoords() const { return _texCoords.data(); }

    void setPosition(const Vec2& position) override;
    const Vec2& getPosition() const override { return _positionR; }
    void setPosition(float x, float y) override;
    void getPosition(float* x, float* y) const override;
    void setPositionX(float x) override;
    float getPositionX() const override { return _positionR.x; }
    void setPositionY(float y) override;
    float getPositionY() const override { return _positionR.y; }
    Vec3 getPosition3D() const override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void update(float dt) override;
    // The ribbon fades by age alone: opacity plays no part.
    std::uint8_t getOpacity() const override { return 0; }
    void setOpacity(std::uint8_t /*opacity*/) override {}
    void setOpacityModifyRGB(bool /*value*/) override {}
    bool isOpacityModifyRGB() const override { return false; }

    Texture2D* getTexture() const override { return _texture; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    ~MotionStreak() override;

protected:
    MotionStreak() = default;

    void onDraw(const Mat4& transform, std::uint32_t flags);

    bool _fastMode = false;
    bool _startingPositionInitialized = false;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Vec2 _positionR;
    float _stroke = 0.0f;
    float _fadeDelta = 0.0f;
    float _minSeg = 0.0f;
    unsigned int _maxPoints = 0;
    unsigned int _nuPoints = 0;
    unsigned int _previousNuPoints = 0;
    std::vector<Vec2> _pointVertexes;
    std::vector<float> _pointState;
    std::vector<Vec2> _vertices;
    std::vector<std::uint8_t> _colorPointer;
    std::vector<Tex2F> _texCoords;
    CustomCommand _customCommand;
};

} // namespace e2d
