#pragma once
// Base of FadeIn and FadeOut: a fade to one end of the opacity range whose
// reverse is the fade to the other end. The reverse is linked to the fade it
// was made from and fades back to the opacity that fade started from instead
// of its end; it keeps that fade alive until it is started.

#include "2d/motion/FadeTo.h"

#include <cstdint>

namespace e2d {

class LinkedFade : public FadeTo {
public:
    // The end opacity is also where the fade goes when it was not reversed
    // from another one.
    bool initWithDuration(float duration, std::uint8_t endOpacity);
    void startWithTarget(Node* target) override;

    // The fade this one was reversed from (retained), or null.
    void setReverseAction(FadeTo* action);

    ~LinkedFade() override;

protected:
    LinkedFade() = default;

    // `opposite`, linked back to this fade; null stays null.
    FadeTo* linkedReverse(LinkedFade* opposite) const;

    std::uint8_t _endOpacity = 0;
    FadeTo* _reverseAction = nullptr;
};

} // namespace e2d
