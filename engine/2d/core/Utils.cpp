#include "2d/core/Utils.h"

#include "2d/core/Director.h"
#include "2d/core/Node.h"
#include "2d/core/TextureCache.h"
#include "2d/sprites/Sprite.h"
#include "base/AsyncTaskPool.h"
#include "base/Base64.h"
#include "base/GLCalls.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerCustom.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/SafeName.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/images/Image.h"

#include <cfloat>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace e2d {
namespace utils {

namespace {

// One capture's file, written by the task pool's IO worker or, when the
// worker has not started it by the next frame, by the main thread itself:
// the answer comes on the frame after the capture whatever keeps the worker.
struct CaptureSave {
    enum class Stage { Waiting, Saving, Saved };
    std::mutex mutex;
    std::condition_variable saved;
    Stage stage = Stage::Waiting; // guarded by mutex
    bool succeeded = false;       // guarded by mutex
    Image* image = nullptr;       // released by whoever writes it
    std::string outputFile;

    CaptureSave() = default;
    CaptureSave(const CaptureSave&) = delete;
    CaptureSave& operator=(const CaptureSave&) = delete;
    // A save nobody wrote (its task dropped with the pool) still frees its
    // pixels.
    ~CaptureSave()
    {
        if (image)
            image->release();
    }
};

// What only the main thread touches: the caller's function and whether it
// has had its answer.
struct CaptureAnswer {
    std::shared_ptr<CaptureSave> save;
    std::function<void(bool, const std::string&)> afterCaptured;
    bool answered = false;
};

// Longest the main thread waits for a file the worker is writing: past it,
// the answer comes when the worker is done.
constexpr auto kCaptureSaveWait = std::chrono::seconds(30);

// The capture state is main-thread only. The listener waits for the frame
// to read; the save, once read, for its answer.
EventListenerCustom* s_captureListener = nullptr;
std::string s_captureListenerFile;
bool s_capturing = false;
std::shared_ptr<CaptureAnswer> s_captureAnswer;

// Writes the file unless another thread has taken it; false when taken.
bool captureWrite(CaptureSave& save)
{
    {
        std::lock_guard<std::mutex> lock(save.mutex);
        if (save.stage != CaptureSave::Stage::Waiting)
            return false;
        save.stage = CaptureSave::Stage::Saving;
    }
    const bool ok = save.image->saveToFile(save.outputFile, true);
    save.image->release();
    save.image = nullptr;
    {
        std::lock_guard<std::mutex> lock(save.mutex);
        save.succeeded = ok;
        save.stage = CaptureSave::Stage::Saved;
    }
    save.saved.notify_all();
    return true;
}

// The file written, here or by the worker (waited for); false when the
// worker is still writing it after the wait.
bool captureSettle(CaptureSave& save)
{
    if (captureWrite(save))
        return true;
    std::unique_lock<std::mutex> lock(save.mutex);
    return save.saved.wait_for(lock, kCaptureSaveWait, [&save] { return save.stage == CaptureSave::Stage::Saved; });
}

bool captureSucceeded(CaptureSave& save)
{
    std::lock_guard<std::mutex> lock(save.mutex);
    return save.succeeded;
}

void captureForget(const std::shared_ptr<CaptureAnswer>& answer)
{
    answer->answered = true;
    if (s_captureAnswer == answer) {
        s_captureAnswer.reset();
        s_capturing = false;
    }
}

// Main thread: answers the capture once its file is written.
void captureAnswer(const std::shared_ptr<CaptureAnswer>& answer)
{
    if (answer->answered)
        return;
    CaptureSave& save = *answer->save;
    if (!captureSettle(save)) {
        log("captureScreen: \"%s\" is still being written; its result comes when it is done", save.outputFile.c_str());
        return;
    }
    captureForget(answer);
    if (answer->afterCaptured)
        answer->afterCaptured(captureSucceeded(save), save.outputFile);
}

CustomCommand& captureCommand()
{
    static CustomCommand command;
    return command;
}

struct FreeDeleter {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};

// An image decoded from Base64 text, or null (with a log line naming the
// caller) when the text is not Base64 or not an image.
Image* imageFromBase64(const char* base64String, const char* caller)
{
    if (!base64String) {
        log("%s refused: no Base64 text", caller);
        return nullptr;
    }
    unsigned char* raw = nullptr;
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(base64String),
                                    static_cast<unsigned int>(std::strlen(base64String)), &raw);
    std::unique_ptr<unsigned char, FreeDeleter> bytes(raw);
    if (length <= 0 || !bytes) {
        log("%s refused: the text is not Base64", caller);
        return nullptr;
    }
    auto* image = new Image();
    if (!image->initWithImageData(bytes.get(), length)) {
        log("%s refused: the decoded bytes are not an image", caller);
        image->release();
        return nullptr;
    }
    return image;
}

} // namespace

void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename)
{
    if (s_captureListener) {
        if (s_captureListener->isRegistered()) {
            log("captureScreen: \"%s\" refused: \"%s\" waits for the frame to capture", filename.c_str(),
                s_captureListenerFile.c_str());
            return;
        }
        // The dispatcher it waited on has gone with its director: the frame
        // it waited for never comes.
        s_captureListener->release();
        s_captureListener = nullptr;
    }
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    if (!dispatcher) {
        log("captureScreen refused: no event dispatcher");
        return;
    }
    CustomCommand& command = captureCommand();
    command.init(FLT_MAX);
    command.func = [afterCaptured, filename] { onCaptureScreen(afterCaptured, filename); };
    s_captureListener = dispatcher->addCustomEventListener(Director::EVENT_AFTER_DRAW, [dispatcher](EventCustom*) {
        EventListenerCustom* listener = s_captureListener;
        s_captureListener = nullptr;
        s_captureListenerFile.clear();
        dispatcher->removeEventListener(listener);
        if (listener)
            listener->release();
        Renderer* renderer = Director::getInstance()->getRenderer();
        if (!renderer)
            return;
        renderer->addCommand(&captureCommand());
        renderer->render();
    });
    if (s_captureListener) {
        s_captureListener->retain();
        s_captureListenerFile = filename;
    }
}

void settleCaptureAtDirectorEnd()
{
    if (s_captureListener) {
        log("captureScreen: \"%s\" not written: the director ended before the frame it waited for was drawn",
            s_captureListenerFile.c_str());
        s_captureListener->release();
        s_captureListener = nullptr;
    }
    std::shared_ptr<CaptureAnswer> answer = s_captureAnswer;
    if (!answer || answer->answered)
        return;
    // No frame follows to answer it: the file is finished here and the
    // result told in the log instead.
    CaptureSave& save = *answer->save;
    if (!captureSettle(save))
        log("captureScreen: \"%s\" is still being written as the director ends; its callback is not run",
            save.outputFile.c_str());
    else
        log("captureScreen: \"%s\" %s as the director ended; its callback is not run (no frame follows)",
            save.outputFile.c_str(), captureSucceeded(save) ? "written" : "not written (see above)");
    captureForget(answer);
}

void onCaptureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename)
{
    if (s_capturing) {
        if (afterCaptured)
            afterCaptured(false, filename);
        return;
    }
    s_capturing = true;
    auto fail = [&afterCaptured](const std::string& name) {
        if (afterCaptured)
            afterCaptured(false, name);
        s_capturing = false;
    };

    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) {
        log("captureScreen: no GL view to read");
        fail(filename);
        return;
    }
    const Size& frame = view->getFrameSize();
    const int width = static_cast<int>(frame.width);
    const int height = static_cast<int>(frame.height);
    if (width <= 0 || height <= 0) {
        log("captureScreen: the view has no pixels (%d x %d)", width, height);
        fail(filename);
        return;
    }

    FileUtils* files = FileUtils::getInstance();
    std::string outputFile = filename;
    if (!files->isAbsolutePath(filename)) {
        outputFile = joinSafeName(files->getWritablePath(), filename);
        if (outputFile.empty()) {
            fail(filename);
            return;
        }
    }

    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> pixels(rowBytes * static_cast<size_t>(height));
    std::vector<unsigned char> flipped(pixels.size());
    glc::pixelStorei(GL_PACK_ALIGNMENT, 1);
    glc::readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom up; image files top down.
    for (int row = 0; row < height; ++row)
        std::memcpy(flipped.data() + static_cast<size_t>(row) * rowBytes,
                    pixels.data() + static_cast<size_t>(height - 1 - row) * rowBytes, rowBytes);

    auto* image = new Image();
    if (!image->initWithRawData(flipped.data(), static_cast<std::int64_t>(flipped.size()), width, height, 8, false)) {
        image->release();
        fail(outputFile);
        return;
    }
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (!scheduler) {
        log("captureScreen: \"%s\" not written: no scheduler to answer it", outputFile.c_str());
        image->release();
        fail(outputFile);
        return;
    }
    auto save = std::make_shared<CaptureSave>();
    save->image = image;
    save->outputFile = outputFile;
    auto answer = std::make_shared<CaptureAnswer>();
    answer->save = save;
    answer->afterCaptured = afterCaptured;
    s_captureAnswer = answer;
    // The worker writes the file while the frame goes on; the next frame's
    // update answers, writing it itself when the worker has not begun. The
    // worker's own completion answers only when that wait ran out.
    if (AsyncTaskPool* pool = AsyncTaskPool::getInstance())
        pool->enqueue(
            AsyncTaskPool::TaskType::IO, [answer](void*) { captureAnswer(answer); }, nullptr,
            [save] { captureWrite(*save); });
    scheduler->performFunctionInEngineThread([answer] { captureAnswer(answer); });
}

std::vector<Node*> findChildren(const Node& node, const std::string& name)
{
    std::vector<Node*> found;
    node.enumerateChildren(name, [&found](Node* child) {
        found.push_back(child);
        return false;
    });
    return found;
}

Node* findChild(Node* node, const std::string& name)
{
    if (!node || name.empty())
        return nullptr;
    if (Node* direct = node->getChildByName(name))
        return direct;
    for (Node* child : node->getChildren()) {
        if (Node* deeper = findChild(child, name))
            return deeper;
    }
    return nullptr;
}

Sprite* createSpriteFromBase64Cached(const char* base64String, const char* key)
{
    if (!key) {
        log("createSpriteFromBase64Cached refused: no cache key");
        return nullptr;
    }
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!cache) {
        log("createSpriteFromBase64Cached refused: no texture cache");
        return nullptr;
    }
    Texture2D* texture = cache->getTextureForKey(key);
    if (!texture) {
        Image* image = imageFromBase64(base64String, "createSpriteFromBase64Cached");
        if (!image)
            return nullptr;
        texture = cache->addImage(image, key);
        image->release();
        if (!texture)
            return nullptr;
    }
    return Sprite::createWithTexture(texture);
}

Sprite* createSpriteFromBase64(const char* base64String)
{
    Image* image = imageFromBase64(base64String, "createSpriteFromBase64");
    if (!image)
        return nullptr;
    auto* texture = new Texture2D();
    const bool ok = texture->initWithImage(image->getTextureSource());
    image->release();
    if (!ok) {
        log("createSpriteFromBase64: the image did not make a texture");
        texture->release();
        return nullptr;
    }
    texture->setAliasTexParameters();
    Sprite* sprite = Sprite::createWithTexture(texture);
    texture->release();
    return sprite;
}

} // namespace utils
} // namespace e2d
