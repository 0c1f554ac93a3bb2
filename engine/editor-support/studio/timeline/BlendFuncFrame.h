#pragma once
// A key that sets the blend factors of a node that has them, when entered.

#include "editor-support/studio/timeline/Frame.h"
#include "renderer/VertexTypes.h"

namespace studio {
namespace timeline {

class BlendFuncFrame : public Frame {
public:
    static BlendFuncFrame* create();

    void setBlendFunc(const e2d::BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const e2d::BlendFunc& getBlendFunc() const { return _blendFunc; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    BlendFuncFrame() = default;

    e2d::BlendFunc _blendFunc = e2d::BlendFunc::ALPHA_PREMULTIPLIED;
};

} // namespace timeline
} // namespace studio
