#pragma once
// The ease actions that differ only in their curve share this code: create,
// clone, reverse and update are written once here, and each ease class names
// itself, the class its reverse builds and its tweenfunc curve:
//
//     class EaseSineIn : public EaseCurve<EaseSineIn, EaseSineOut, tweenfunc::sineEaseIn> { ... };
//
// EaseParamCurve is the same for curves with one parameter kept by the parent
// ease (EaseRateAction's rate, EaseElastic's period); the parent says which
// parameter the reverse takes.
//
// Each ease class keeps its constructor private and befriends the template,
// so that only create makes one. The members are defined in EaseCurveMembers.h
// and instantiated once, in the ease class's own source file, where the
// reverse class is complete: a pair of eases reversing into each other need
// not include each other.

#include "2d/easing/ActionEase.h"

namespace e2d {

template <class Self, class Reverse, float (*Curve)(float)> class EaseCurve : public ActionEase {
public:
    // Null when the action is null.
    static Self* create(ActionInterval* action);

    // A copy over a copy of the inner action.
    ActionEase* clone() const override;
    // Reverse over the reversed inner action; null without an inner reverse.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCurve() = default;
};

template <class Self, class Reverse, float (*Curve)(float, float), class Parent> class EaseParamCurve : public Parent {
public:
    // Null when the action is null. Only a parent with a default parameter
    // allows leaving it out.
    static Self* create(ActionInterval* action, float parameter = Parent::kDefaultParameter);

    // A copy over a copy of the inner action, with the same parameter.
    Parent* clone() const override;
    // Reverse over the reversed inner action with the parent's reversed
    // parameter; null without an inner reverse.
    Parent* reverse() const override;
    void update(float time) override;

protected:
    EaseParamCurve() = default;
};

} // namespace e2d
