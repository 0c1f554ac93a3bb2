#include "2d/core/Utils.h"

#include "2d/core/Director.h"
#include "2d/core/Node.h"
#include "2d/core/TextureCache.h"
#include "2d/sprites/Sprite.h"
#include "base/AsyncTaskPool.h"
#include "base/Base64.h"
#include "base/GLCalls.h"
#include "base/Log.h"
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
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace e2d {
namespace utils {

namespace {

// The capture state is main-thread only, except the success flag, which the
// IO worker writes and the completion (back on the main thread) reads.
EventListenerCustom* s_captureListener = nullptr;
bool s_capturing = false;
std::atomic<bool> s_captureSucceeded{false};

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
        if (s_captureListener->isRegistered())
            return;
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
        dispatcher->removeEventListener(listener);
        if (listener)
            listener->release();
        Renderer* renderer = Director::getInstance()->getRenderer();
        if (!renderer)
            return;
        renderer->addCommand(&captureCommand());
        renderer->render();
    });
    if (s_captureListener)
        s_captureListener->retain();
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
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    if (!pool) {
        image->release();
        fail(outputFile);
        return;
    }
    pool->enqueue(
        AsyncTaskPool::TaskType::IO,
        [afterCaptured, outputFile](void*) {
            if (afterCaptured)
                afterCaptured(s_captureSucceeded.load(), outputFile);
            s_capturing = false;
        },
        nullptr,
        [image, outputFile] {
            s_captureSucceeded.store(image->saveToFile(outputFile, true));
            image->release();
        });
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
