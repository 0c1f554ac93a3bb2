/*
 * Starts or stops something playable on entry, with no interpolation. The node itself is tried
 * first, then its component registered under the extension name; if neither implements
 * PlayableProtocol, nothing happens.
 */
#include "editor-support/studio/timeline/PlayableFrame.h"

#include "2d/core/Component.h"
#include "2d/core/Node.h"
#include "2d/core/PlayableProtocol.h"

#include <new>

namespace studio {
namespace timeline {

PlayableFrame* PlayableFrame::create()
{
    auto* frame = new (std::nothrow) PlayableFrame();
    if (frame) {
        frame->autorelease();
    }
    return frame;
}

void PlayableFrame::onEnter(Frame* /*nextFrame*/, int /*currentFrameIndex*/)
{
    if (!_node) {
        return;
    }
    auto* playable = dynamic_cast<e2d::PlayableProtocol*>(_node);
    if (!playable) {
        playable = dynamic_cast<e2d::PlayableProtocol*>(_node->getComponent(PLAYABLE_EXTENTION));
    }
    if (!playable) {
        return;
    }
    // Compares the text, as _playableAct is a std::string; an act other than these two, including
    // the empty default, is ignored.
    if (_playableAct == START_ACT) {
        playable->start();
    } else if (_playableAct == STOP_ACT) {
        playable->stop();
    }
}

Frame* PlayableFrame::clone() const
{
    PlayableFrame* frame = PlayableFrame::create();
    if (frame) {
        frame->setPlayableAct(_playableAct);
        frame->copyFrameProperties(this);
    }
    return frame;
}

} // namespace timeline
} // namespace studio
