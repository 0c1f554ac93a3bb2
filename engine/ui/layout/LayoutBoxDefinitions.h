#pragma once
// The definitions HBox, VBox and RelativeBox share: a Layout fixed at
// creation to one arrangement. E2D_LAYOUT_BOX(Box, TYPE), in the box's source
// file (with <new> included), defines its two create operations, init (the
// Layout's, then the arrangement Layout::Type::TYPE) and initWithSize (init,
// then the content size).

#include "ui/layout/Layout.h"

#define E2D_LAYOUT_BOX(Box, TYPE)                                                                                      \
    Box* Box::create()                                                                                                 \
    {                                                                                                                  \
        auto* box = new (std::nothrow) Box();                                                                          \
        if (!box)                                                                                                      \
            return nullptr;                                                                                            \
        if (!box->init()) {                                                                                            \
            delete box;                                                                                                \
            return nullptr;                                                                                            \
        }                                                                                                              \
        box->autorelease();                                                                                            \
        return box;                                                                                                    \
    }                                                                                                                  \
                                                                                                                       \
    Box* Box::create(const Size& size)                                                                                 \
    {                                                                                                                  \
        auto* box = new (std::nothrow) Box();                                                                          \
        if (!box)                                                                                                      \
            return nullptr;                                                                                            \
        if (!box->initWithSize(size)) {                                                                                \
            delete box;                                                                                                \
            return nullptr;                                                                                            \
        }                                                                                                              \
        box->autorelease();                                                                                            \
        return box;                                                                                                    \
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
