#pragma once
// A GL 2D texture with its size, pixel format and sampling state, made from
// decoded image data or raw pixels. Also holds the pixel-format table that
// maps formats to GL upload parameters and the software conversions between
// uncompressed formats.

#include "platform/FontDefinition.h"
#include "renderer/RendererFoundation.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace e2d {

class GLProgram;
class SpriteFrame;

class Texture2D : public Ref {
public:
    enum class PixelFormat : int {
        NONE = -1,
        AUTO = 0,
        BGRA8888 = 1,
        RGBA8888 = 2,
        RGB888 = 3,
        RGB565 = 4,
        A8 = 5,
        I8 = 6,
        AI88 = 7,
        RGBA4444 = 8,
        RGB5A1 = 9,
        PVRTC4 = 10,
        PVRTC4A = 11,
        PVRTC2 = 12,
        PVRTC2A = 13,
        ETC = 14,
        S3TC_DXT1 = 15,
        S3TC_DXT3 = 16,
        S3TC_DXT5 = 17,
        ATC_RGB = 18,
        ATC_EXPLICIT_ALPHA = 19,
        ATC_INTERPOLATED_ALPHA = 20,
        DEFAULT = AUTO,
    };

    struct PixelFormatInfo {
        GLenum internalFormat;
        GLenum format;
        GLenum type;
        int bpp;
        bool compressed;
        bool alpha;
    };
    using PixelFormatInfoMap = std::map<PixelFormat, const PixelFormatInfo>;

    struct TexParams {
        GLuint minFilter;
        GLuint magFilter;
        GLuint wrapS;
        GLuint wrapT;
    };

    // One mipmap level handed to initWithMipmaps.
    struct MipmapInfo {
        const unsigned char* address = nullptr;
        int len = 0;
    };

    // What an image hands over for upload. Image (decoders) fills this; it
    // stays a plain record so textures do not depend on the decoders.
    struct ImageSource {
        const unsigned char* data = nullptr;
        size_t dataLen = 0;
        int width = 0;
        int height = 0;
        PixelFormat renderFormat = PixelFormat::NONE;
        int numberOfMipmaps = 1;
        const MipmapInfo* mipmaps = nullptr;
        bool premultipliedAlpha = false;
        std::string filePath;
    };

    // A text rendered by the platform into RGBA8888 pixels.
    using TextRasterizer = bool (*)(const char* text, const FontDefinition& definition, int alignment,
                                    unsigned char** outData, int* outWidth, int* outHeight, bool* outPremultiplied);
    static void setTextRasterizer(TextRasterizer rasterizer);

    Texture2D();

    bool initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                         int pixelsHigh);
    bool initWithData(const void* data, size_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    bool initWithImage(const ImageSource& image);
    bool initWithImage(const ImageSource& image, PixelFormat format);
    bool initWithString(const char* text, const FontDefinition& textDefinition);
    bool initWithString(const char* text, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size(0, 0), int hAlignment = 1, int vAlignment = 0,
                        bool enableWrap = true, int overflow = 0);
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);
    void releaseGLTexture();

    void setTexParameters(const TexParams& texParams);
    void setAliasTexParameters();
    void setAntiAliasTexParameters();
    void generateMipmap();

    void drawAtPoint(const Vec2& point);
    void drawInRect(const Rect& rect);

    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    GLuint getName() const { return _name; }
    Size getContentSizeInPixels() const { return _contentSize; }
    Size getContentSize() const;
    float getMaxS() const { return _maxS; }
    void setMaxS(float maxS) { _maxS = maxS; }
    float getMaxT() const { return _maxT; }
    void setMaxT(float maxT) { _maxT = maxT; }
    GLProgram* getGLProgram() const { return _shaderProgram; }
    void setGLProgram(GLProgram* program);
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    const std::string& getPath() const { return _filePath; }
    unsigned int getBitsPerPixelForFormat() const;
    unsigned int getBitsPerPixelForFormat(PixelFormat format) const;
    virtual std::string getDescription() const;
    const char* getStringForFormat() const;
    static const char* getStringForFormat(PixelFormat format);

    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    static const PixelFormatInfoMap& getPixelFormatInfoMap();

    void setAlphaTexture(Texture2D* alphaTexture);
    Texture2D* getAlphaTexture() const { return _alphaTexture; }
    GLuint getAlphaTextureName() const { return _alphaTexture ? _alphaTexture->getName() : 0; }

    void addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets);
    bool isContain9PatchInfo() const { return _ninePatchInfo != nullptr; }
    Rect getSpriteFrameCapInset(SpriteFrame* spriteFrame) const;
    void removeSpriteFrameCapInset(SpriteFrame* spriteFrame);

    // Converts pixels between uncompressed formats. Returns the format the
    // output is in; *outData is either data itself (nothing converted) or a
    // new buffer the caller frees with delete[].
    static PixelFormat convertDataToFormat(const unsigned char* data, size_t dataLen, PixelFormat originFormat,
                                           PixelFormat format, unsigned char** outData, size_t* outDataLen);

    // The unpack alignment used for one level of an uncompressed format.
    static int unpackAlignmentFor(PixelFormat format, int pixelsWide, int mipmapsNum);

protected:
    ~Texture2D() override;

    // A derived texture that makes a GL object of another kind (a cube map)
    // hands its name over here: getName answers it and the destructor
    // deletes it.
    void adoptGLName(GLuint name) { _name = name; }

private:
    struct NinePatchInfo {
        Rect capInsetSize;
        std::unordered_map<SpriteFrame*, Rect> capInsetMap;
    };

    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLuint _name = 0;
    float _maxS = 0;
    float _maxT = 0;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    GLProgram* _shaderProgram = nullptr;
    bool _antialiasEnabled = true;
    NinePatchInfo* _ninePatchInfo = nullptr;
    std::string _filePath;
    Texture2D* _alphaTexture = nullptr;
};

} // namespace e2d
