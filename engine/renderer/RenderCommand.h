#pragma once
// One unit of drawing work. Drawn nodes own their commands, fill them during
// the visit and hand them to the Renderer, which keeps only pointers until the
// end of the frame.

#include "renderer/RendererFoundation.h"

#include <cstdint>

namespace e2d {

class RenderCommand {
public:
    enum class Type : std::uint8_t {
        UNKNOWN_COMMAND = 0,
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
        PRIMITIVE_COMMAND = 6,
        TRIANGLES_COMMAND = 7,
    };

    // The draw flag a node passes when it renders as 3D.
    static constexpr uint32_t FLAGS_RENDER_AS_3D = 8;

    virtual ~RenderCommand() = default;

    void init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags);

    float getGlobalOrder() const { return _globalOrder; }
    Type getType() const { return _type; }
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool isTransparent) { _isTransparent = isTransparent; }
    bool isSkipBatching() const { return _skipBatching; }
    void setSkipBatching(bool value) { _skipBatching = value; }
    bool is3D() const { return _is3D; }
    void set3D(bool value) { _is3D = value; }
    float getDepth() const { return _depth; }

protected:
    RenderCommand() = default;

    // Everything filing and batching read sits in the first 20 bytes; a
    // derived command may use the four bytes of tail padding.
    float _globalOrder = 0;
    float _depth = 0;
    Type _type = Type::UNKNOWN_COMMAND;
    bool _isTransparent = true;
    bool _skipBatching = false;
    bool _is3D = false;
};

} // namespace e2d
