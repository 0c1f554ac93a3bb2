#pragma once
// Scroll views under scripted fingers: a running scene with a flat (2D)
// projection so points map exactly, a hand-set clock for the timing of
// finger moves, and the scroll events a view reports as one string.

#include "ui/UIFixture.h"

#include "ui/scrolling/ScrollView.h"

#include <cstdint>
#include <string>

namespace e2d::test {

class ScrollFixture : public UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        s_now = 1000000;
        ui::ScrollView::setClockForTesting(&clock);
        runScene();
        director->setProjection(Director::Projection::TWO_D);
    }

    void TearDown() override
    {
        ui::ScrollView::setClockForTesting(nullptr);
        UIFixture::TearDown();
    }

    // A view of `size` at `origin` (its bottom-left corner) on the scene.
    template <class View> View* place(View* view, const Size& size, const Vec2& origin = Vec2(50, 50))
    {
        view->setContentSize(size);
        view->setPosition(origin);
        scene->addChild(view);
        return view;
    }

    // Records every scroll event of the view, space-separated.
    void listen(ui::ScrollView* view)
    {
        events.clear();
        view->addEventListener([this](Ref*, ui::ScrollView::EventType type) {
            events += (events.empty() ? "" : " ") + std::to_string(static_cast<int>(type));
        });
    }

    // Advances the move clock.
    static void wait(std::int64_t ms) { s_now += ms; }

    std::string events;

private:
    static std::int64_t clock() { return s_now; }
    static inline std::int64_t s_now = 0;
};

} // namespace e2d::test
