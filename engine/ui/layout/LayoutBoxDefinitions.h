/*
 * Builds the construction code of the box layouts from one macro and one small template. Each
 * generated create allocates a box without throwing, runs an init operation on it and hands the
 * pointer and the outcome to finishBox, which settles who owns the box. The generated initWithSize
 * goes through init, so the arrangement is in place before a size is set. finishBox is a template
 * and may be compiled into several source files, while the macro emits ordinary member definitions
 * and has to be expanded once per box.
 */
#pragma once
// The definitions HBox, VBox and RelativeBox share: a Layout fixed at
// creation to one arrangement. E2D_LAYOUT_BOX(Box, TYPE), in the box's source
// file (with <new> included), defines its two create operations, init (the
// Layout's, then the arrangement Layout::Type::TYPE) and initWithSize (init,
// then the content size).

#include "ui/layout/Layout.h"

namespace e2d::ui {

// The end of a box's create: the box autoreleased when it was initialised,
// otherwise deleted (null).
template <class Box> Box* finishBox(Box* box, bool initialised)
{
    // A failed allocation arrives here as a null box with initialised false, because create tests
    // the pointer before it calls init.
    if (initialised) {
        // The creation reference passes to the autorelease pool, so a caller that keeps the box
        // has to retain it.
        box->autorelease();
        return box;
    }
    // The box has not been autoreleased on this path, so it is deleted directly. Deleting null
    // does nothing, which covers the failed allocation.
    delete box;
    return nullptr;
}

} // namespace e2d::ui

// Expand this in the namespace that declares Box, since Box, finishBox and Layout are used
// unqualified. The class has to declare both create overloads, init and initWithSize itself, and
// TYPE has to be the bare name of an enumerator of Layout::Type. A failure in Layout::init stops
// the chain before the arrangement or the size is set.
#define E2D_LAYOUT_BOX(Box, TYPE)                                                                                      \
    Box* Box::create()                                                                                                 \
    {                                                                                                                  \
        auto* box = new (std::nothrow) Box();                                                                          \
        return finishBox(box, box && box->init());                                                                     \
    }                                                                                                                  \
                                                                                                                       \
    Box* Box::create(const Size& size)                                                                                 \
    {                                                                                                                  \
        auto* box = new (std::nothrow) Box();                                                                          \
        return finishBox(box, box && box->initWithSize(size));                                                         \
    }                                                                                                                  \
                                                                                                                       \
    bool Box::init()                                                                                                   \
    {                                                                                                                  \
        if (!Layout::init())                                                                                           \
            return false;                                                                                              \
        setLayoutType(Type::TYPE);                                                                                     \
        return true;                                                                                                   \
    }                                                                                                                  \
                                                                                                                       \
    bool Box::initWithSize(const Size& size)                                                                           \
    {                                                                                                                  \
        if (!init())                                                                                                   \
            return false;                                                                                              \
        setContentSize(size);                                                                                          \
        return true;                                                                                                   \
    }
