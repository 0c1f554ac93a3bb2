// The engine's side of the runtime's hooks: atlas page textures come from
// the director's texture cache (retained while the atlas lives) and files
// from FileUtils' search paths.

#include "editor-support/spine/runtime/data/EngineHooks.h"

#include "2d/core/Director.h"
#include "2d/core/TextureCache.h"
#include "base/Data.h"
#include "editor-support/spine/runtime/data/AtlasPage.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"

#include <climits>

namespace {

GLuint glFilterForCode(int code)
{
    switch (code) {
    case 1:
        return GL_NEAREST;
    case 2:
        return GL_LINEAR;
    case 3:
        return GL_LINEAR_MIPMAP_LINEAR;
    case 4:
        return GL_NEAREST_MIPMAP_NEAREST;
    case 5:
        return GL_LINEAR_MIPMAP_NEAREST;
    case 6:
        return GL_NEAREST_MIPMAP_LINEAR;
    case 7:
        return GL_LINEAR_MIPMAP_LINEAR;
    default:
        return GL_LINEAR;
    }
}

GLuint glWrapForCode(int code)
{
    return code == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
}

bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// The filter without its mipmap part.
GLuint baseFilter(GLuint filter)
{
    return filter == GL_NEAREST || filter == GL_NEAREST_MIPMAP_NEAREST || filter == GL_NEAREST_MIPMAP_LINEAR
               ? GL_NEAREST
               : GL_LINEAR;
}

} // namespace

extern "C" void createAtlasPageTexture(spine::AtlasPage* page, const char* path)
{
    if (!page)
        return;
    page->rendererObject = nullptr;
    page->width = 0;
    page->height = 0;
    if (!path)
        return;
    e2d::TextureCache* cache = e2d::Director::getInstance()->getTextureCache();
    e2d::Texture2D* texture = cache ? cache->addImage(path) : nullptr;
    if (!texture)
        return; // the atlas reader refuses the atlas and says why
    texture->retain();

    e2d::Texture2D::TexParams params{glFilterForCode(page->minFilter), glFilterForCode(page->magFilter),
                                     glWrapForCode(page->uWrap), glWrapForCode(page->vWrap)};
    const bool powerOfTwo = isPowerOfTwo(texture->getPixelsWide()) && isPowerOfTwo(texture->getPixelsHigh());
    // A mipmap filter on a texture without mipmaps, or repeating on a
    // texture whose sides are not powers of two, leaves the texture
    // incomplete on GLES 2 and it samples black: make mipmaps where that is
    // possible, else fall back to the nearest complete setting.
    if (params.minFilter != GL_NEAREST && params.minFilter != GL_LINEAR && !texture->hasMipmaps()) {
        if (powerOfTwo)
            texture->generateMipmap();
        else
            params.minFilter = baseFilter(params.minFilter);
    }
    if (!powerOfTwo) {
        params.wrapS = GL_CLAMP_TO_EDGE;
        params.wrapT = GL_CLAMP_TO_EDGE;
    }
    // Magnification never uses mipmaps.
    params.magFilter = baseFilter(params.magFilter);
    texture->setTexParameters(params);

    page->rendererObject = texture;
    page->width = texture->getPixelsWide();
    page->height = texture->getPixelsHigh();
}

extern "C" void disposeAtlasPageTexture(spine::AtlasPage* page)
{
    if (!page || !page->rendererObject)
        return;
    static_cast<e2d::Texture2D*>(page->rendererObject)->release();
    page->rendererObject = nullptr;
}

extern "C" char* readSkeletalFile(const char* path, int* length)
{
    if (!path || !length)
        return nullptr;
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(path);
    if (full.empty())
        return nullptr;
    e2d::Data data = files->getDataFromFile(full);
    if (data.isNull() || data.getSize() > INT_MAX)
        return nullptr;
    std::int64_t size = 0;
    unsigned char* bytes = data.takeBuffer(&size);
    *length = static_cast<int>(size);
    return reinterpret_cast<char*>(bytes);
}
