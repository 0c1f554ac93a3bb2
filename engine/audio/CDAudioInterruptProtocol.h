#pragma once
// Anything that can be muted and switched off as one: the sound engine, its
// sound sources, the long sources, the manager and target groups.

class CDAudioInterruptProtocol {
public:
    virtual ~CDAudioInterruptProtocol() = default;
    virtual bool mute() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};
