#pragma once
// Fades the target to opacity 0. A fade made by reversing a FadeIn
// fades back to the opacity that fade started from instead; it keeps that
// fade alive until it is started.

#include "2d/motion/FadeTo.h"

namespace e2d {

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

    FadeOut* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    // The fade this one was reversed from (retained), or null.
    void setReverseAction(FadeTo* action);

    ~FadeOut() override;

protected:
    FadeOut() = default;

    FadeTo* _reverseAction = nullptr;
};

} // namespace e2d
