#pragma once
// FadeIn and FadeOut share this code: a fade to one end of the opacity range
// whose reverse is the fade to the other end. The reverse is linked to the
// fade it was made from and fades back to the opacity that fade started from
// instead of the end; it keeps that fade alive until it is started. Each class
// names itself, the opposite class and its end:
//
//     class FadeIn : public LinkedFade<FadeIn, FadeOut, 255> { ... };
//
// Each fade keeps its constructor private and befriends the template, so that
// only create makes one. The members are defined in LinkedFadeMembers.h and
// instantiated once, in the fade's own source file, where the opposite class
// is complete.

#include "2d/motion/FadeTo.h"

#include <cstdint>

namespace e2d {

template <class Self, class Opposite, std::uint8_t kEndOpacity> class LinkedFade : public FadeTo {
public:
    static Self* create(float duration);

    // A copy starts unlinked: the link belongs to the run that made it.
    FadeTo* clone() const override;
    // The opposite fade, linked to this one.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    // The fade this one was reversed from (retained), or null.
    void setReverseAction(FadeTo* action);

    ~LinkedFade() override;

protected:
    LinkedFade() = default;

    FadeTo* _reverseAction = nullptr;
};

} // namespace e2d
