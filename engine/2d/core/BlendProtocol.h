#pragma once
// Implemented by drawn nodes that carry a blend factor pair.

#include "renderer/VertexTypes.h"

namespace e2d {

class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

} // namespace e2d
