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

#include <atomic>
#include <cfloat>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace e2d {
namespace utils {

namespace {

// One capture's file, written by the task pool's IO worker or, when that
// worker has not begun it by the next frame, by a thread of its own: the
// main thread never writes it during the frames, nor waits for it.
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

// What only the main thread touches: the caller's function, whether it has
// had its answer and whether a thread of its own was tried for the write.
struct CaptureAnswer {
    std::shared_ptr<CaptureSave> save;
    std::function<void(bool, const std::string&)> afterCaptured;
    bool answered = false;
    bool triedElsewhere = false;
};

// Longest the director's end waits for a file being written: past it, the
// log says it is still being written.
constexpr auto kCaptureSaveWait = std::chrono::seconds(30);

// The capture state is main-thread only. The listener waits for the frame
// to read; the save, once read, for its answer.
EventListenerCustom* s_captureListener = nullptr;
std::string s_captureListenerFile;
// The dispatcher the listener waits on (not retained; compared only).
EventDispatcher* s_captureDispatcher = nullptr;
bool s_capturing = false;
std::shared_ptr<CaptureAnswer> s_captureAnswer;

// The thread of its own of the last file the IO worker had not begun in
// time (main thread only). It is joined once it has ended, at the latest as
// the process ends.
struct SpareCaptureWriter {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;

    SpareCaptureWriter() = default;
    SpareCaptureWriter(const SpareCaptureWriter&) = delete;
    SpareCaptureWriter& operator=(const SpareCaptureWriter&) = delete;
    ~SpareCaptureWriter()
    {
        if (thread.joinable())
            thread.join();
    }
};
SpareCaptureWriter s_spareWriter;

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

CaptureSave::Stage captureStage(CaptureSave& save)
{
    std::lock_guard<std::mutex> lock(save.mutex);
    return save.stage;
}

// The file written, here or by another thread (waited for); false when it
// is still being written after the wait. Only for the director's end.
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

// Joins the spare writer when it has ended, so that joining never waits.
void captureReapSpareWriter()
{
    if (s_spareWriter.thread.joinable() && s_spareWriter.ended->load(std::memory_order_acquire))
        s_spareWriter.thread.join();
}

// Hands the file to a thread of its own; when none can be started, the IO
// worker keeps it.
void captureWriteElsewhere(const std::shared_ptr<CaptureSave>& save)
{
    captureReapSpareWriter();
    // One still writing belongs to a capture the director ended: it holds
    // nothing but its own file and ends on its own.
    if (s_spareWriter.thread.joinable())
        s_spareWriter.thread.detach();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    try {
        s_spareWriter.thread = std::thread([save, ended] {
            captureWrite(*save);
            ended->store(true, std::memory_order_release);
        });
    } catch (const std::system_error& error) {
        log("captureScreen: \"%s\" waits for the IO worker: no thread of its own (%s)", save->outputFile.c_str(),
            error.what());
        return;
    }
    s_spareWriter.ended = ended;
}

void captureForget(const std::shared_ptr<CaptureAnswer>& answer)
{
    answer->answered = true;
    if (s_captureAnswer == answer) {
        s_captureAnswer.reset();
        s_capturing = false;
    }
}

// Main thread: answers the capture when its file is written, and does
// nothing while it is not.
void captureAnswer(const std::shared_ptr<CaptureAnswer>& answer)
{
    if (answer->answered)
        return;
    CaptureSave& save = *answer->save;
    if (captureStage(save) != CaptureSave::Stage::Saved)
        return;
    captureForget(answer);
    captureReapSpareWriter();
    if (answer->afterCaptured)
        answer->afterCaptured(captureSucceeded(save), save.outputFile);
}

// Main thread, in the update of each frame after the capture's own until it
// is answered: answers once the file is written. A file the IO worker has
// not begun by then goes to a thread of its own, since other work keeps
// the worker.
void captureFollow(const std::shared_ptr<CaptureAnswer>& answer)
{
    if (answer->answered)
        return;
    const CaptureSave::Stage stage = captureStage(*answer->save);
    if (stage == CaptureSave::Stage::Saved) {
        captureAnswer(answer);
        return;
    }
    if (stage == CaptureSave::Stage::Waiting && !answer->triedElsewhere) {
        answer->triedElsewhere = true;
        captureWriteElsewhere(answer->save);
    }
    if (Scheduler* scheduler = Director::getInstance()->getScheduler())
        scheduler->performFunctionInEngineThread([answer] { captureFollow(answer); });
}

CustomCommand& captureCommand()
{
    static CustomCommand command;
    return command;
}

// The frame the pending capture waited for is drawn: its listener goes, and
// the capture command reads the frame once the renderer runs it, after
// everything the frame drew.
void captureTheDrawnFrame(EventDispatcher* dispatcher)
{
    EventListenerCustom* listener = s_captureListener;
    s_captureListener = nullptr;
    s_captureListenerFile.clear();
    s_captureDispatcher = nullptr;
    dispatcher->removeEventListener(listener);
    if (listener)
        listener->release();
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!renderer)
        return;
    renderer->addCommand(&captureCommand());
    renderer->render();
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
        s_captureDispatcher = nullptr;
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
    s_captureListener = dispatcher->addCustomEventListener(
        Director::EVENT_AFTER_DRAW, [dispatcher](EventCustom*) { captureTheDrawnFrame(dispatcher); });
    if (s_captureListener) {
        s_captureListener->retain();
        s_captureListenerFile = filename;
        s_captureDispatcher = dispatcher;
    }
}

void captureFrameDrawnWithEventsOff(EventDispatcher* dispatcher)
{
    if (!dispatcher || dispatcher->isEnabled() || dispatcher != s_captureDispatcher || !s_captureListener ||
        !s_captureListener->isRegistered())
        return;
    captureTheDrawnFrame(dispatcher);
}

void settleCaptureAtDirectorEnd()
{
    if (s_captureListener) {
        log("captureScreen: \"%s\" not written: the director ended before the frame it waited for was drawn",
            s_captureListenerFile.c_str());
        s_captureListener->release();
        s_captureListener = nullptr;
        s_captureDispatcher = nullptr;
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
    captureReapSpareWriter();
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
    // The worker writes the file while the frames go on; its completion
    // answers, and so does the first frame that finds the file written,
    // whoever wrote it.
    if (AsyncTaskPool* pool = AsyncTaskPool::getInstance())
        pool->enqueue(
            AsyncTaskPool::TaskType::IO, [answer](void*) { captureAnswer(answer); }, nullptr,
            [save] { captureWrite(*save); });
    scheduler->performFunctionInEngineThread([answer] { captureFollow(answer); });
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
