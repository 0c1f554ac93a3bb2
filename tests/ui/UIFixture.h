#pragma once
// A running scene on the shared GL context, a resource folder for generated
// images, and fingers injected through the GL view. Design units equal
// surface pixels (256 x 256), so a point (x, y) with y up is the pixel
// (x, 255 - y) of pixel().

#include "2d/sprites/SpriteFixture.h"

#include "2d/core/Scene.h"
#include "2d/core/Utils.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/images/Image.h"
#include "ui/core/Widget.h"

#include <functional>
#include <string>
#include <vector>

namespace e2d::test {

class UIFixture : public SpriteFixture {
protected:
    void TearDown() override
    {
        GLView::resetTouches();
        ui::Widget::enableDpadNavigation(false);
        SpriteFixture::TearDown();
    }

    Scene* runScene()
    {
        scene = Scene::create();
        director->setClearColor(Color4F(0, 0, 0, 1));
        director->runWithScene(scene);
        runFrames(1);
        return scene;
    }

    // One finger, id 1, at design point (x, y) with y up.
    void touchBegan(float x, float y) { send(&GLView::dispatchTouchesBegan, x, y); }
    void touchMoved(float x, float y)
    {
        const intptr_t id = 1;
        const float px = x, py = flip(y);
        view->dispatchTouchesMoved(1, &id, &px, &py);
    }
    void touchEnded(float x, float y) { send(&GLView::dispatchTouchesEnded, x, y); }
    void touchCancelled(float x, float y) { send(&GLView::dispatchTouchesCancelled, x, y); }
    void tap(float x, float y)
    {
        touchBegan(x, y);
        touchEnded(x, y);
    }

    // The colour at design point (x, y), y up.
    std::uint32_t colourAt(int x, int y) { return pixel(x, GLTestContext::kHeight - 1 - y); }

    static float flip(float y) { return static_cast<float>(GLTestContext::kHeight) - y; }

    // What a script's utils::captureScreen writes, read back: the file goes
    // to `folder`, and `waitFor` runs frames until it is written. nullptr
    // when nothing was written; the caller releases the image.
    Image* captureScreenImage(const std::string& folder,
                              const std::function<bool(const std::function<bool()>&)>& waitFor)
    {
        FileUtils* files = FileUtils::getInstance();
        const std::string writable = files->getWritablePath();
        files->setWritablePath(folder);
        int calls = 0;
        std::string written;
        utils::captureScreen(
            [&](bool ok, const std::string& file) {
                ++calls;
                written = ok ? file : "";
            },
            "shot.png");
        const bool done = waitFor([&] { return calls > 0; });
        files->setWritablePath(writable);
        if (!done || written.empty())
            return nullptr;
        auto* image = new Image();
        if (!image->initWithImageFile(written)) {
            image->release();
            return nullptr;
        }
        return image;
    }

    Scene* scene = nullptr;

private:
    using Dispatch = void (GLView::*)(int, const intptr_t[], const float[], const float[]);
    void send(Dispatch dispatch, float x, float y)
    {
        const intptr_t id = 1;
        const float px = x, py = flip(y);
        (view->*dispatch)(1, &id, &px, &py);
    }
};

// Records the widget events it sees as short words: "B", "M", "E", "C" for
// the touch phases, "click", and the state hooks "normal", "pressed",
// "disabled".
class RecordingWidget : public ui::Widget {
public:
    static RecordingWidget* create(const Size& size = Size(40, 40))
    {
        auto* widget = new RecordingWidget();
        if (!widget->init()) {
            delete widget;
            return nullptr;
        }
        widget->setContentSize(size);
        widget->setTouchEnabled(true);
        widget->addTouchEventListener([widget](Ref*, TouchEventType type) {
            static const char* const names[] = {"B", "M", "E", "C"};
            widget->log.push_back(names[static_cast<int>(type)]);
        });
        widget->addClickEventListener([widget](Ref*) { widget->log.push_back("click"); });
        widget->autorelease();
        return widget;
    }

    std::string joined() const
    {
        std::string out;
        for (const std::string& word : log)
            out += (out.empty() ? "" : " ") + word;
        return out;
    }

    std::vector<std::string> log;
    std::vector<std::string> hooks;

protected:
    void showNormalState() override { hooks.push_back("normal"); }
    void showPressedState() override { hooks.push_back("pressed"); }
    void showDisabledState() override { hooks.push_back("disabled"); }
};

} // namespace e2d::test
