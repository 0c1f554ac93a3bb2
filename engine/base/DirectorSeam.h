#pragma once
// What the foundation's events, dispatcher and task pool need of the director
// before the director exists: its scheduler, its running scene and its
// view-to-GL point conversion. The director implements this interface and
// installs itself (see Seam.h); tests install fakes.
// Without a seam: no scheduler, no running scene, points unconverted.
// Main thread only, except getScheduler, which the task pool's workers call
// (the implementation must return a pointer that stays valid while the
// pool lives).

#include "base/Seam.h"
#include "math/Vec2.h"

namespace e2d {

class Node;
class Scheduler;

class DirectorSeam : public Seam<DirectorSeam> {
public:
    virtual ~DirectorSeam() = default;

    // Conveniences that apply the "no seam" defaults.
    static Scheduler* scheduler();
    static Node* runningScene();
    static Vec2 toGL(const Vec2& viewPoint);

    virtual Scheduler* getScheduler() = 0;
    virtual Node* getRunningScene() = 0;
    virtual Vec2 convertToGL(const Vec2& viewPoint) = 0;
};

} // namespace e2d
