#pragma once
// The requester's handle on one pending download of a map file. The download
// queue fires only armed listeners; the requester arms the one it receives
// and disarms it when it goes away, so a late completion calls nothing.

#include "base/Ref.h"

class MapDownloadListener : public e2d::Ref {
public:
    virtual void setArmed(bool armed) { armed_ = armed; }
    virtual bool isArmed() const { return armed_; }

private:
    bool armed_ = false;
};
