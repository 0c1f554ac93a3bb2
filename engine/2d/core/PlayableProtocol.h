#pragma once
// Implemented by nodes that run on their own once started and can be
// stopped again (emitters, sound sources).

namespace e2d {

class PlayableProtocol {
public:
    virtual ~PlayableProtocol() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

} // namespace e2d
