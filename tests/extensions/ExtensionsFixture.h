#pragma once
// The UI fixture with what the extension control and scroll view tests
// share: solid-colour images written to the resource folder, sprites of
// them, a recorder of control events, and the scheduler stepped with a
// fixed dt.

#include "ui/UIFixture.h"

#include "2d/core/Director.h"
#include "2d/sprites/Sprite.h"
#include "base/Scheduler.h"
#include "extensions/Control.h"

#include <string>
#include <vector>

namespace e2d::test {

class ExtensionsFixture : public UIFixture {
protected:
    // A w x h image of one colour (0xRRGGBBAA) under name.
    void writeSolid(const std::string& name, int w, int h, std::uint32_t rgba)
    {
        fixtures::Pixels p;
        p.width = w;
        p.height = h;
        p.channels = 4;
        p.data.resize(static_cast<std::size_t>(w * h * 4));
        for (std::size_t i = 0; i < p.data.size(); i += 4) {
            p.data[i] = std::uint8_t(rgba >> 24);
            p.data[i + 1] = std::uint8_t(rgba >> 16);
            p.data[i + 2] = std::uint8_t(rgba >> 8);
            p.data[i + 3] = std::uint8_t(rgba);
        }
        writeImage(name, p);
    }

    // A sprite of a new solid image.
    Sprite* solidSprite(const std::string& name, int w, int h, std::uint32_t rgba = 0xFFFFFFFFu)
    {
        writeSolid(name, w, h, rgba);
        return Sprite::create(name);
    }

    // Steps the scheduler (timers, actions) n times by dt seconds.
    void step(int n, float dt)
    {
        for (int i = 0; i < n; ++i)
            director->getScheduler()->update(dt);
    }
};

// Records the control events it is sent as "<event value>" words.
class EventRecorder : public Ref {
public:
    void onEvent(Ref* sender, extension::Control::EventType event)
    {
        senders.push_back(sender);
        events.push_back(static_cast<int>(event));
    }
    // Registers onEvent for every event bit.
    void listen(extension::Control* control)
    {
        control->addTargetWithActionForControlEvents(this, E2D_CONTROL_SELECTOR(EventRecorder::onEvent),
                                                     static_cast<extension::Control::EventType>(0x1FF));
    }
    int count(extension::Control::EventType event) const
    {
        int n = 0;
        for (int e : events)
            n += e == static_cast<int>(event);
        return n;
    }
    std::string joined() const
    {
        std::string out;
        for (int e : events)
            out += (out.empty() ? "" : " ") + std::to_string(e);
        return out;
    }
    void clear()
    {
        events.clear();
        senders.clear();
    }

    std::vector<int> events;
    std::vector<Ref*> senders;
};

} // namespace e2d::test
