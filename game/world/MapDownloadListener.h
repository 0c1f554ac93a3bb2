#pragma once
// The requester's handle on one pending download of a map file. The download
// queue fires only armed listeners; the requester arms the one it receives
// and disarms it when it goes away, so a late completion calls nothing.

#include "base/Ref.h"

namespace e2d {

class MapDownloadListener : public Ref {
public:
    virtual void setArmed(bool armed) { _armed = armed; }
    virtual bool isArmed() const { return _armed; }

private:
    bool _armed = false;
};

} // namespace e2d
