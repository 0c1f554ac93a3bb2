/*
 * Captures the screen after a drawn frame and looks up nodes by name. A capture passes through
 * three stages: captureScreen registers a one-shot after-draw listener, the listener renders a
 * command that reads the pixels back, and a pool task saves them before the result callback runs.
 * s_captureListener covers the wait for the frame and s_capturing the work after it, so a new
 * request can be queued while an earlier file is still being written. The node searches share none
 * of this state.
 */
#include "2d/core/EngineUtils.h"

#include "2d/core/Director.h"
#include "2d/core/Node.h"
#include "base/AsyncTaskPool.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/CustomCommand.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"

#include <GLES2/gl2.h>

#include <cfloat>
#include <cstring>
#include <memory>
#include <new>

namespace e2d::utils {

namespace {

using CaptureCallback = std::function<void(bool, const std::string&)>;

// The capture waiting for its frame (retained, so a dispatcher that goes
// away with its director leaves it unregistered rather than dangling).
EventListenerCustom* s_captureListener = nullptr;
// From the read-back of the frame until the result callback has run.
bool s_capturing = false;

// One shared instance is enough because only one listener can be waiting. It is static because the
// renderer is handed its address.
CustomCommand& captureCommand()
{
    static CustomCommand command;
    return command;
}

void finishCapture(const CaptureCallback& afterCaptured, bool succeeded, const std::string& file)
{
    // The flag is still set while the callback runs. A captureScreen call made inside it only
    // registers a listener, so the flag does not block it.
    if (afterCaptured) {
        afterCaptured(succeeded, file);
    }
    s_capturing = false;
}

void onCaptureScreen(const CaptureCallback& afterCaptured, const std::string& filename)
{
    // Reached when a frame arrives while the previous image is still being saved. The caller gets
    // back the name as it was passed in, not the resolved path.
    if (s_capturing) {
        if (afterCaptured) {
            afterCaptured(false, filename);
        }
        return;
    }
    s_capturing = true;
    GLView* view = Director::getInstance()->getOpenGLView();
    const int width = view ? static_cast<int>(view->getFrameSize().width) : 0;
    const int height = view ? static_cast<int>(view->getFrameSize().height) : 0;
    FileUtils* files = FileUtils::getInstance();
    const std::string output = files->isAbsolutePath(filename) ? filename : files->getWritablePath() + filename;

    Image* image = nullptr;
    if (width > 0 && height > 0) {
        // Widened before multiplying, so the byte counts are not computed in int.
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
        std::unique_ptr<unsigned char[]> pixels(new (std::nothrow) unsigned char[rowBytes * height]);
        std::unique_ptr<unsigned char[]> flipped(new (std::nothrow) unsigned char[rowBytes * height]);
        if (pixels && flipped) {
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
            // GL returns the bottom row first, while the image wants the top row first. With
            // height 3, output row 0 comes from read row 2, row 1 from row 1 and row 2 from row 0.
            for (int row = 0; row < height; ++row) {
                std::memcpy(flipped.get() + row * rowBytes, pixels.get() + (height - 1 - row) * rowBytes, rowBytes);
            }
            image = new (std::nothrow) Image();
            if (image && !image->initWithRawData(flipped.get(), static_cast<std::int64_t>(rowBytes * height), width,
                                                 height, 8, false)) {
                // Leaving image null lets the single test on pool below handle a missing view,
                // failed allocations and a failed init alike.
                image->release();
                image = nullptr;
            }
        }
    }
    AsyncTaskPool* pool = image ? AsyncTaskPool::getInstance() : nullptr;
    if (!pool) {
        if (image) {
            image->release();
        }
        log("captureScreen: cannot capture %d x %d pixels into %s", width, height, output.c_str());
        finishCapture(afterCaptured, false, output);
        return;
    }
    // Shared by both lambdas: the worker stores the save result here and the completion callback
    // reads it afterwards.
    auto succeeded = std::make_shared<bool>(false);
    pool->enqueue(
        AsyncTaskPool::TaskType::IO,
        [afterCaptured, output, succeeded](void*) { finishCapture(afterCaptured, *succeeded, output); }, nullptr,
        [image, output, succeeded] {
            *succeeded = image->saveToFile(output, true);
            // Gives up the reference from new once the save is done; the completion callback never
            // touches the image.
            image->release();
        });
}

} // namespace

void captureScreen(const CaptureCallback& afterCaptured, const std::string& filename)
{
    if (s_captureListener) {
        if (s_captureListener->isRegistered()) {
            return;
        }
        // Its dispatcher went away before the frame came.
        s_captureListener->release();
        s_captureListener = nullptr;
    }
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    if (!dispatcher) {
        return;
    }
    CustomCommand& command = captureCommand();
    command.init(FLT_MAX);
    command.func = [afterCaptured, filename] { onCaptureScreen(afterCaptured, filename); };
    s_captureListener = dispatcher->addCustomEventListener(Director::EVENT_AFTER_DRAW, [](EventCustom* event) {
        auto* director = static_cast<Director*>(event->getUserData());
        // Unregistering before rendering makes the listener fire for one frame only. The retained
        // reference keeps it alive until the release that follows.
        if (s_captureListener) {
            director->getEventDispatcher()->removeEventListener(s_captureListener);
            s_captureListener->release();
            s_captureListener = nullptr;
        }
        Renderer* renderer = director->getRenderer();
        renderer->addCommand(&captureCommand());
        // Rendering at once runs the read-back now, while the finished frame is still in the
        // buffer.
        renderer->render();
    });
    if (s_captureListener) {
        s_captureListener->retain();
    }
}

std::vector<Node*> findChildren(const Node& node, const std::string& name)
{
    std::vector<Node*> found;
    node.enumerateChildren(name, [&found](Node* child) {
        found.push_back(child);
        // Returning false keeps the enumeration going, so later matches are collected too.
        return false;
    });
    return found;
}

// The starting node's own name is never tested.
Node* findChild(Node* node, const std::string& name)
{
    if (!node || name.empty()) {
        return nullptr;
    }
    if (Node* child = node->getChildByName(name)) {
        return child;
    }
    for (Node* child : node->getChildren()) {
        if (Node* found = findChild(child, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace e2d::utils
