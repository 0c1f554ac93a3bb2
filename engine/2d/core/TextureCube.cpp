/*
 * Builds one GL cube map by decoding six image files in turn and uploading each as a face of the
 * same texture object. The factory allocates the object and runs the initialiser, which obtains
 * the GL name, binds it, uploads the faces and sets the sampling state. Later parameter changes
 * rebind that name, so they need a successful initialisation first. Both GL paths work on texture
 * unit 0 and leave its cube-map binding at 0.
 */
#include "2d/core/TextureCube.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "renderer/GLStateCache.h"
#include "renderer/images/Image.h"

#include <memory>

namespace e2d {

TextureCube* TextureCube::create(const std::string& positiveX, const std::string& negativeX,
                                 const std::string& positiveY, const std::string& negativeY,
                                 const std::string& positiveZ, const std::string& negativeZ)
{
    auto* cube = new TextureCube();
    if (!cube->init(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ)) {
        cube->release();
        return nullptr;
    }
    cube->autorelease();
    return cube;
}

bool TextureCube::init(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
                       const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ)
{
    _imagePaths = {positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ};
    // A repeated call keeps the existing name and uploads into the same GL object.
    if (!getName()) {
        GLuint name = 0;
        glc::genTextures(1, &name);
        adoptGLName(name);
    }
    if (!getName()) {
        log("TextureCube: no GL texture name");
        return false;
    }
    GL::bindTextureN(0, getName(), GL_TEXTURE_CUBE_MAP);
    // Rows are tightly packed: an RGB face 5 pixels wide has 15-byte rows, which an alignment of 4
    // would read as 16, skewing the image.
    glc::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    _loadedFaces = 0;
    for (int face = 0; face < 6; ++face) {
        const std::string& path = _imagePaths[face];
        std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
        // The deleter drops the reference on every exit from the iteration, including each
        // continue.
        auto image = std::unique_ptr<Image, void (*)(Image*)>(new Image(), [](Image* i) { i->release(); });
        if (fullPath.empty() || !image->initWithImageFile(fullPath) || image->isCompressed()) {
            log("TextureCube: face %d '%s' cannot be read as an uncompressed image", face, path.c_str());
            continue;
        }
        PixelFormat format = image->getRenderFormat();
        const unsigned char* data = image->getData();
        size_t dataLen = static_cast<size_t>(image->getDataLen());
        unsigned char* converted = nullptr;
        GLenum glFormat = GL_RGBA;
        if (format == PixelFormat::RGB888) {
            glFormat = GL_RGB;
        } else if (format != PixelFormat::RGBA8888) {
            size_t convertedLen = 0;
            // Anything else goes up as RGBA8888 so the row size matches.
            PixelFormat got =
                convertDataToFormat(data, dataLen, format, PixelFormat::RGBA8888, &converted, &convertedLen);
            if (got != PixelFormat::RGBA8888) {
                if (converted != data)
                    delete[] converted;
                log("TextureCube: face %d '%s' has a pixel format that cannot become RGBA8888", face, path.c_str());
                continue;
            }
            data = converted;
        }
        // The six face targets are consecutive, so the path order is fixed: face 3 is negative Y.
        glc::texImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, glFormat, image->getWidth(), image->getHeight(), 0,
                        glFormat, GL_UNSIGNED_BYTE, data);
        // Compare with the image's own pixels, not data, which by now may equal converted; only a
        // separate buffer is freed, and only after GL has copied it.
        if (converted && converted != image->getData())
            delete[] converted;
        ++_loadedFaces;
    }
    glc::texParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Only level 0 is uploaded, so GL's default mipmapped minification filter would leave the
    // texture incomplete.
    glc::texParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glc::texParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glc::texParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GL::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
    // Failed faces don't fail the call: with two unreadable files it returns true and the loaded
    // count is 4.
    return true;
}

void TextureCube::setTexParameters(const TexParams& params)
{
    GL::bindTextureN(0, getName(), GL_TEXTURE_CUBE_MAP);
    glc::texParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(params.minFilter));
    glc::texParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params.magFilter));
    glc::texParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, static_cast<GLint>(params.wrapS));
    glc::texParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, static_cast<GLint>(params.wrapT));
    GL::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
}

} // namespace e2d
