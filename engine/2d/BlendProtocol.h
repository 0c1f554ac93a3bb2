#pragma once
// Implemented by drawn nodes that carry a blend function, so code that only
// wants to change blending (editors, scripts, effects) need not know the
// node's class. (GL_ONE, GL_ZERO) means blending off.

#include "renderer/VertexTypes.h"

namespace e2d {

class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

} // namespace e2d
