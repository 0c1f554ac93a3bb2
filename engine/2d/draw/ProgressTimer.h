#pragma once
// Shows part of a sprite's image by a percentage: a pie slice swept round a
// midpoint (RADIAL, clockwise from twelve o'clock unless reversed) or a
// rectangle grown from a midpoint (BAR). The sprite is held, not a child:
// the timer draws the sprite's texture through its own vertices with one
// custom command, from client memory.
//
// Vertices exist only after a refresh, which only setPercentage (with a new
// value) and setSprite (when vertices existed) run: after setType or
// setReverseDirection nothing is drawn until the percentage changes.
// Main thread only.

#include "2d/core/Node.h"
#include "2d/draw/DrawNode.h"
#include "renderer/CustomCommand.h"

#include <vector>

namespace e2d {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type : int {
        RADIAL = 0,
        BAR = 1,
    };

    // Null without a sprite (after a log line).
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    // Clamped to 0..100; a new value refreshes the vertices. A value that is
    // no number is refused with a log line and the percentage stays.
    void setPercentage(float percentage);
    float getPercentage() const { return _percentage; }
    // Discards the vertices when the type changes.
    void setType(Type type);
    Type getType() const { return _type; }
    // Radial: counter-clockwise. Bar: the two outer parts instead of the
    // middle. Discards the vertices when it changes.
    void setReverseDirection(bool reverse);
    bool isReverseDirection() const { return _reverseDirection; }
    // Unit coordinates of the sprite, each clamped to 0..1: the pivot of
    // the sweep, the origin of the bar.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return _midpoint; }
    // Per axis, how much of it follows the percentage (0 keeps it full).
    void setBarChangeRate(const Vec2& rate) { _barChangeRate = rate; }
    const Vec2& getBarChangeRate() const { return _barChangeRate; }
    // Takes the sprite's content size; a null sprite is refused.
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return _sprite; }

    // Vertices in use (positions in node space, unit-mapped texture
    // coordinates); empty until a refresh.
    const std::vector<V2F_C4B_T2F>& getVertices() const { return _vertexData; }

    void setAnchorPoint(const Vec2& anchorPoint) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    std::uint8_t getOpacity() const override;
    void setOpacity(std::uint8_t opacity) override;
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void updateColor() override;

    ~ProgressTimer() override;

protected:
    ProgressTimer() = default;

    void onDraw(const Mat4& transform, std::uint32_t flags);
    void updateProgress();
    void updateRadial();
    void updateBar();
    Tex2F textureCoordFromAlphaPoint(Vec2 alpha) const;
    Vec2 vertexFromAlphaPoint(const Vec2& alpha) const;
    Vec2 boundaryTexCoord(int index) const;
    void setVertex(std::size_t index, const Vec2& alpha);

    Type _type = Type::RADIAL;
    Vec2 _midpoint;
    Vec2 _barChangeRate;
    float _percentage = 0.0f;
    Sprite* _sprite = nullptr;
    std::vector<V2F_C4B_T2F> _vertexData;
    CustomCommand _customCommand;
    // The transform and flags of the last draw, which its command draws
    // with (kept here so that queueing the command allocates nothing).
    Mat4 _drawTransform;
    std::uint32_t _drawFlags = 0;
    bool _reverseDirection = false;
};

} // namespace e2d
