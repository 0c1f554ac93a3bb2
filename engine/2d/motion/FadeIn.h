#pragma once
// Fades the target to opacity 255. A fade made by reversing a FadeOut
// fades back to the opacity that fade started from instead; it keeps that
// fade alive until it is started.

#include "2d/motion/FadeTo.h"

namespace e2d {

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

    FadeIn* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    // The fade this one was reversed from (retained), or null.
    void setReverseAction(FadeTo* action);

    ~FadeIn() override;

protected:
    FadeIn() = default;

    FadeTo* _reverseAction = nullptr;
};

} // namespace e2d
