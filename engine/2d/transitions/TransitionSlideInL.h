#pragma once
// Both scenes slide together: the incoming one in from the left edge, the
// outgoing one out by the same distance. The distance is half a point short
// of the window, so the scenes' edges overlap by that half point and no seam
// shows between them. Eased out (rate 2).

#include "2d/transitions/TransitionEaseScene.h"
#include "2d/transitions/TransitionScene.h"

namespace e2d {

class TransitionSlideInL : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionSlideInL* create(float duration, Scene* scene);

    void onEnter() override;
    // The outgoing scene is drawn on top.
    void orderScenes() override;

    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    // One unfinished slide; called once per scene.
    virtual ActionInterval* action();
    virtual void placeScenes();

protected:
    TransitionSlideInL() = default;
    // The slide distance for a window side.
    static float slideDistance(float side) { return side - 0.5f; }
};

} // namespace e2d
