#pragma once
// The members of EaseCurve and EaseParamCurve, for the ease source files that
// instantiate them.

#include "2d/easing/EaseCurve.h"

#include <new>

namespace e2d {

namespace easecurve {

// Initialises a freshly allocated ease and hands it to the autorelease pool;
// null when the allocation failed or init refused (the ease is deleted).
template <class T, class... Args> T* initialised(T* ease, ActionInterval* action, Args... args)
{
    if (ease && ease->initWithAction(action, args...)) {
        ease->autorelease();
        return ease;
    }
    delete ease;
    return nullptr;
}

// The inner action's copy or reverse as an interval, or null.
inline ActionInterval* asInterval(FiniteTimeAction* action)
{
    return dynamic_cast<ActionInterval*>(action);
}

} // namespace easecurve

template <class Self, class Reverse, float (*Curve)(float)>
Self* EaseCurve<Self, Reverse, Curve>::create(ActionInterval* action)
{
    return easecurve::initialised(new (std::nothrow) Self(), action);
}

template <class Self, class Reverse, float (*Curve)(float)> ActionEase* EaseCurve<Self, Reverse, Curve>::clone() const
{
    return _inner ? Self::create(easecurve::asInterval(_inner->clone())) : nullptr;
}

template <class Self, class Reverse, float (*Curve)(float)> ActionEase* EaseCurve<Self, Reverse, Curve>::reverse() const
{
    return _inner ? Reverse::create(easecurve::asInterval(_inner->reverse())) : nullptr;
}

template <class Self, class Reverse, float (*Curve)(float)> void EaseCurve<Self, Reverse, Curve>::update(float time)
{
    _inner->update(Curve(time));
}

template <class Self, class Reverse, float (*Curve)(float, float), class Parent>
Self* EaseParamCurve<Self, Reverse, Curve, Parent>::create(ActionInterval* action, float parameter)
{
    return easecurve::initialised(new (std::nothrow) Self(), action, parameter);
}

template <class Self, class Reverse, float (*Curve)(float, float), class Parent>
Parent* EaseParamCurve<Self, Reverse, Curve, Parent>::clone() const
{
    if (!this->_inner) {
        return nullptr;
    }
    return Self::create(easecurve::asInterval(this->_inner->clone()), this->curveParameter());
}

template <class Self, class Reverse, float (*Curve)(float, float), class Parent>
Parent* EaseParamCurve<Self, Reverse, Curve, Parent>::reverse() const
{
    if (!this->_inner) {
        return nullptr;
    }
    return Reverse::create(easecurve::asInterval(this->_inner->reverse()), this->reversedParameter());
}

template <class Self, class Reverse, float (*Curve)(float, float), class Parent>
void EaseParamCurve<Self, Reverse, Curve, Parent>::update(float time)
{
    this->_inner->update(Curve(time, this->curveParameter()));
}

} // namespace e2d
