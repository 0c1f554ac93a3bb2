#pragma once
// An ease along a cubic Bezier in time with four free control values. Until
// setBezierParamer is called the control values make the curve linear.

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseBezierAction : public ActionEase {
public:
    static EaseBezierAction* create(ActionInterval* action);

    virtual void setBezierParamer(float p0, float p1, float p2, float p3);

    EaseBezierAction* clone() const override;
    // The control values in the opposite order.
    EaseBezierAction* reverse() const override;
    void update(float time) override;

protected:
    EaseBezierAction() = default;

    float _p0 = 0.0f;
    float _p1 = 1.0f / 3.0f;
    float _p2 = 2.0f / 3.0f;
    float _p3 = 1.0f;
};

} // namespace e2d
