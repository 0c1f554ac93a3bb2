#pragma once
// Seam: the animation manager as the map uses it for exits, map effects and
// safe-area outlines (kind 5 sheets). Without one installed the sprites are
// placed and stay unanimated. Main thread only.

#include <functional>

namespace e2d {

class Sprite;

class MapAnimations {
public:
    virtual ~MapAnimations() = default;

    // Not owned; null uninstalls. Returns the one before.
    static MapAnimations* install(MapAnimations* animations);
    static MapAnimations* get();

    // loops 0 runs endlessly; done (may be empty) runs after the last loop.
    // True when the animation was started or is on its way.
    virtual bool doAnimateAsync(Sprite* sprite, int kind, int id, int direction, int loops, bool download, bool cache,
                                bool reverse, std::function<void()> done) = 0;
};

} // namespace e2d
