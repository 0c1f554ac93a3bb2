/*
 * Turns pixel data, images and rendered text into GL textures, and keeps their size, format,
 * sampling settings and cap insets. Image and text loading first settle on a pixel format,
 * converting the pixels where a conversion is listed, then go through initWithData to
 * initWithMipmaps, the one place where a GL texture is created. That step also resets the
 * premultiplied-alpha flag, so the loaders set it afterwards. The format table drives uploads,
 * conversions and size checks alike. A texture name of 0 means there is no GL texture.
 */
#include "renderer/Texture2D.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "platform/Device.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"

#include <GLES2/gl2ext.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace e2d {

namespace {

using PF = Texture2D::PixelFormat;

// Fills the format and type columns of compressed rows. It does not reach GL: compressed uploads
// take neither value, and updateWithData refuses compressed textures.
constexpr GLenum kUnusedGLEnum = 0xFFFFFFFFu;

// Returned by reference so that the public setter can write through it. AUTO keeps images in their
// own format and text in RGBA8888.
Texture2D::PixelFormat& defaultAlphaPixelFormat()
{
    static PF format = PF::AUTO;
    return format;
}

// Null until setTextRasterizer supplies a function; initWithString then falls back to
// deviceTextRasterizer.
Texture2D::TextRasterizer& textRasterizer()
{
    static Texture2D::TextRasterizer rasterizer = nullptr;
    return rasterizer;
}

// Without a rasteriser of its own choosing, text is drawn by the device.
bool deviceTextRasterizer(const char* text, const FontDefinition& definition, int alignment, unsigned char** outData,
                          int* outWidth, int* outHeight, bool* outPremultiplied)
{
    // The buffer passed out through outData belongs to the caller, which releases it with free.
    Data pixels = Device::getTextureDataForText(text, definition, alignment, *outWidth, *outHeight, *outPremultiplied);
    if (pixels.isNull())
        return false;
    *outData = pixels.takeBuffer();
    return true;
}

// A format without a row here cannot be loaded by initWithMipmaps and reports 0 bits per pixel. A
// new uncompressed format needs its bit count right, since row alignment and the buffer length
// check are computed from it.
const Texture2D::PixelFormatInfoMap& pixelFormatInfoTable()
{
    // BGRA is an extension format on GLES 2.
    static const Texture2D::PixelFormatInfoMap table = {
        {PF::BGRA8888, {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true}},
        {PF::RGBA8888, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
        {PF::RGBA4444, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
        {PF::RGB5A1, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
        {PF::RGB565, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
        {PF::RGB888, {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
        {PF::A8, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
        {PF::I8, {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
        {PF::AI88, {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
        {PF::PVRTC2, {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kUnusedGLEnum, kUnusedGLEnum, 2, true, false}},
        {PF::PVRTC2A, {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kUnusedGLEnum, kUnusedGLEnum, 2, true, true}},
        {PF::PVRTC4, {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kUnusedGLEnum, kUnusedGLEnum, 4, true, false}},
        {PF::PVRTC4A, {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kUnusedGLEnum, kUnusedGLEnum, 4, true, true}},
    };
    return table;
}

// The result points into the static table, so callers may keep it without owning it; null means
// the format has no row.
const Texture2D::PixelFormatInfo* pixelFormatInfo(PF format)
{
    const auto& table = pixelFormatInfoTable();
    auto it = table.find(format);
    return it == table.end() ? nullptr : &it->second;
}

// The weights add up to 1000 and the added 500 rounds to nearest, so white stays 255. Pure red
// gives (76245 + 500) / 1000 = 76.
inline uint8_t luminanceOf(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint8_t>((299u * r + 587u * g + 114u * b + 500u) / 1000u);
}

// Keeps the top 5, 6 and 5 bits, with red highest. (255, 128, 0) becomes 31, 32 and 0, packed as
// 0xFC00.
inline uint16_t pack565(unsigned r, unsigned g, unsigned b)
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Keeps the top four bits of each channel, so (255, 128, 0, 255) packs to 0xF80F.
inline uint16_t pack4444(unsigned r, unsigned g, unsigned b, unsigned a)
{
    return static_cast<uint16_t>(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
}

// Alpha shrinks to its top bit: 127 becomes 0 and 128 becomes 1.
inline uint16_t pack5551(unsigned r, unsigned g, unsigned b, unsigned a)
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
}

// Reads one source pixel as (r, g, b, a) plus its luminance; grey sources
// carry their intensity in r, g and b.
struct SourcePixel {
    uint8_t r, g, b, a;
};

SourcePixel readSourcePixel(PF origin, const unsigned char* p)
{
    switch (origin) {
    case PF::I8:
        return {p[0], p[0], p[0], 255};
    case PF::AI88:
        return {p[0], p[0], p[0], p[1]};
    case PF::RGB888:
        return {p[0], p[1], p[2], 255};
    // Reads four bytes per pixel. Only RGBA8888 gets here, because conversionListed turns away the
    // other formats before any pixel is read.
    default:
        return {p[0], p[1], p[2], p[3]};
    }
}

// Whole bytes only: the compressed formats, at 2 or 4 bits, give 0, as does a format without a
// table row. The conversion divides by this result, so it must be asked about listed source
// formats only.
int bytesPerPixel(PF format)
{
    const auto* info = pixelFormatInfo(format);
    return info ? info->bpp / 8 : 0;
}

// Gatekeeper for convertDataToFormat. Every source listed here must have a matching case in
// readSourcePixel and every target one in the conversion switch, or pixels would be misread or
// left unwritten.
bool conversionListed(PF origin, PF target)
{
    switch (origin) {
    case PF::I8:
        return target == PF::RGBA8888 || target == PF::RGB888 || target == PF::RGB565 || target == PF::AI88 ||
               target == PF::RGBA4444 || target == PF::RGB5A1;
    case PF::AI88:
        return target == PF::RGBA8888 || target == PF::RGB888 || target == PF::RGB565 || target == PF::A8 ||
               target == PF::I8 || target == PF::RGBA4444 || target == PF::RGB5A1;
    case PF::RGB888:
        return target == PF::RGBA8888 || target == PF::RGB565 || target == PF::A8 || target == PF::I8 ||
               target == PF::AI88 || target == PF::RGBA4444 || target == PF::RGB5A1;
    case PF::RGBA8888:
        return target == PF::RGB888 || target == PF::RGB565 || target == PF::A8 || target == PF::I8 ||
               target == PF::AI88 || target == PF::RGBA4444 || target == PF::RGB5A1;
    // The packed 16-bit, alpha-only, BGRA and compressed formats are never converted; their data
    // goes on as it is.
    default:
        return false;
    }
}

} // namespace

// ------------------------------------------------------------ conversions

Texture2D::PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, size_t dataLen,
                                                      PixelFormat originFormat, PixelFormat format,
                                                      unsigned char** outData, size_t* outDataLen)
{
    *outData = const_cast<unsigned char*>(data);
    *outDataLen = dataLen;
    // The outputs already point at the source, so an early return hands back the input with its
    // own format. Callers must use the returned format, not the requested one, and compare
    // pointers to learn whether a new buffer was made.
    if (format == PF::AUTO || format == originFormat || !conversionListed(originFormat, format))
        return originFormat;

    const size_t inBpp = static_cast<size_t>(bytesPerPixel(originFormat));
    const size_t outBpp = static_cast<size_t>(bytesPerPixel(format));
    // Bytes after the last whole pixel are dropped: 10 bytes of RGB888 give 3 pixels.
    const size_t pixels = dataLen / inBpp;
    // The caller owns this buffer and frees it with delete[]. If the allocation fails, the
    // unconverted source is returned instead.
    auto* out = new (std::nothrow) unsigned char[pixels * outBpp];
    if (!out)
        return originFormat;

    // A grey source has no separate luminance: its intensity is the value.
    const bool greySource = originFormat == PF::I8 || originFormat == PF::AI88;
    for (size_t i = 0; i < pixels; ++i) {
        const SourcePixel s = readSourcePixel(originFormat, data + i * inBpp);
        const uint8_t lum = greySource ? s.r : luminanceOf(s.r, s.g, s.b);
        unsigned char* o = out + i * outBpp;
        uint16_t packed = 0;
        switch (format) {
        case PF::RGBA8888:
            o[0] = s.r, o[1] = s.g, o[2] = s.b, o[3] = s.a;
            break;
        case PF::RGB888:
            o[0] = s.r, o[1] = s.g, o[2] = s.b;
            break;
        case PF::A8:
            // An opaque colour source has no alpha to give: its luminance
            // stands in, as the table asks.
            o[0] = originFormat == PF::RGB888 ? lum : s.a;
            break;
        case PF::I8:
            o[0] = lum;
            break;
        case PF::AI88:
            o[0] = lum, o[1] = s.a;
            break;
        case PF::RGB565:
            packed = pack565(s.r, s.g, s.b);
            break;
        case PF::RGBA4444:
            packed = pack4444(s.r, s.g, s.b, s.a);
            break;
        case PF::RGB5A1:
            packed = pack5551(s.r, s.g, s.b, s.a);
            break;
        default:
            break;
        }
        // The packed formats are stored as one 16-bit value in native byte order, which is how GL
        // reads its packed short types. AI88 is also two bytes wide but is already written byte by
        // byte, and copying packed would overwrite it with zero.
        if (outBpp == 2 && format != PF::AI88)
            std::memcpy(o, &packed, 2);
    }
    *outData = out;
    *outDataLen = pixels * outBpp;
    return format;
}

// Finds the largest row alignment GL can assume without expecting padding. Six RGB888 pixels make
// 18 bytes per row, so the answer is 2; five make 15, so it is 1.
int Texture2D::unpackAlignmentFor(PixelFormat format, int pixelsWide, int mipmapsNum)
{
    const auto* info = pixelFormatInfo(format);
    // With several levels one setting has to suit every row length. For RGBA8888 starting 4 pixels
    // wide, the third level has 4-byte rows, which an alignment of 8 would take as padded, so 1 is
    // used throughout.
    if (mipmapsNum != 1 || !info || info->compressed)
        return 1;
    const unsigned int bytesPerRow = static_cast<unsigned int>(pixelsWide) * static_cast<unsigned int>(info->bpp) / 8;
    if (bytesPerRow % 8 == 0)
        return 8;
    if (bytesPerRow % 4 == 0)
        return 4;
    if (bytesPerRow % 2 == 0)
        return 2;
    return 1;
}

// --------------------------------------------------------------- lifecycle

Texture2D::Texture2D() = default;

// Gives back the references held on the alpha texture and the program, then the cap inset record
// and the GL texture, which this object owns outright.
Texture2D::~Texture2D()
{
    if (_alphaTexture)
        _alphaTexture->release();
    if (_shaderProgram)
        _shaderProgram->release();
    delete _ninePatchInfo;
    if (_name)
        GL::deleteTexture(_name);
}

// Passing null goes back to drawing text with the device. The choice is shared by all textures and
// affects later initWithString calls only.
void Texture2D::setTextRasterizer(TextRasterizer rasterizer)
{
    textRasterizer() = rasterizer;
}

void Texture2D::releaseGLTexture()
{
    if (_name)
        GL::deleteTexture(_name);
    // Clearing the name keeps the destructor from deleting the texture again and makes
    // updateWithData and generateMipmap do nothing. The recorded size and format stay as they
    // were.
    _name = 0;
}

// Checks everything it can before touching GL, then replaces the current texture and uploads level
// by level. Input refused by the checks leaves an existing texture in place, whereas a failed
// upload leaves the object with no texture at all. Size, format and flags are recorded only once
// every level has succeeded.
bool Texture2D::initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                                int pixelsHigh)
{
    if (mipmapsNum < 1 || !mipmaps) {
        log("Texture2D::initWithMipmaps: %d mipmap levels refused", mipmapsNum);
        return false;
    }
    const PixelFormatInfo* info = pixelFormatInfo(pixelFormat);
    if (!info) {
        log("Texture2D::initWithMipmaps: pixel format %d has no GL upload parameters", static_cast<int>(pixelFormat));
        return false;
    }
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        log("Texture2D::initWithMipmaps: size %d x %d refused", pixelsWide, pixelsHigh);
        return false;
    }
    if (info->compressed && !RenderEnvironment::supportsPVRTC() && !RenderEnvironment::supportsETC() &&
        !RenderEnvironment::supportsS3TC() && !RenderEnvironment::supportsATITC()) {
        log("Texture2D::initWithMipmaps: compressed format %d refused: the GPU takes no compressed textures",
            static_cast<int>(pixelFormat));
        return false;
    }
    // GL reads width x height pixels per level: a shorter buffer would be
    // read past its end, so it is refused before any GL call.
    {
        size_t width = static_cast<size_t>(pixelsWide), height = static_cast<size_t>(pixelsHigh);
        for (int i = 0; i < mipmapsNum; ++i) {
            // A 4 x 4 RGBA8888 level needs 4 * 4 * 32 / 8 = 64 bytes and the next one, 2 x 2,
            // needs 16.
            const size_t needed = width * height * static_cast<size_t>(info->bpp) / 8;
            // A null address passes, since GL then allocates the level without reading any pixels.
            // Compressed levels are not measured here.
            if (!info->compressed && mipmaps[i].address && static_cast<size_t>(mipmaps[i].len) < needed) {
                log("Texture2D::initWithMipmaps: level %d holds %d bytes, %zu needed", i, mipmaps[i].len, needed);
                return false;
            }
            width = std::max<size_t>(width / 2, 1);
            height = std::max<size_t>(height / 2, 1);
        }
    }

    // Must be set before the uploads below, because GL uses it to find the start of each row.
    glc::pixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentFor(pixelFormat, pixelsWide, mipmapsNum));

    if (_name)
        GL::deleteTexture(_name);
    _name = 0;
    glc::genTextures(1, &_name);
    GL::bindTexture2D(_name);

    // A single level must not get a mipmap filter: GL would treat the texture as incomplete for
    // lack of the smaller levels.
    if (mipmapsNum == 1)
        glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    else
        glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                           _antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
    glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    // GLES 2 requires clamping for textures whose sides are not powers of two, so it is the
    // starting mode for all sizes.
    glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Reading the error here keeps it from being blamed on the first level's upload. It is logged
    // but does not stop the load.
    GLenum err = glc::getError();
    if (err != GL_NO_ERROR)
        log("OpenGL error 0x%04X in %s %s %d", err, "Texture2D.cpp", "initWithMipmaps", 663);

    int width = pixelsWide, height = pixelsHigh;
    for (int i = 0; i < mipmapsNum; ++i) {
        if (info->compressed)
            glc::compressedTexImage2D(GL_TEXTURE_2D, i, info->internalFormat, width, height, 0, mipmaps[i].len,
                                      mipmaps[i].address);
        else
            glc::texImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(info->internalFormat), width, height, 0, info->format,
                            info->type, mipmaps[i].address);
        err = glc::getError();
        if (err != GL_NO_ERROR) {
            log("Texture2D::initWithMipmaps: level %d (%d x %d) of format %d failed with GL error 0x%04X", i, width,
                height, static_cast<int>(pixelFormat), err);
            // The half-made texture is worth nothing: free its name.
            releaseGLTexture();
            return false;
        }
        // Each side halves but never drops below 1, so 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x
        // 1. The length check above steps through the same sizes.
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }

    // Kept in pixels; getContentSize divides by the content scale factor when asked.
    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    _maxS = 1.0f;
    _maxT = 1.0f;
    // Cleared on every load, so a caller that knows its pixels are premultiplied has to set the
    // flag after this returns.
    _hasPremultipliedAlpha = false;
    _hasMipmaps = mipmapsNum > 1;
    if (GLProgramCache* cache = GLProgramCache::getInstance())
        setGLProgram(cache->getGLProgram("ShaderPositionTexture"));
    return true;
}

// Wraps the pixels as a single mipmap level. The content size argument is ignored, as the size
// recorded is the one in pixels.
bool Texture2D::initWithData(const void* data, size_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                             const Size& /*contentSize*/)
{
    // A level stores its length as an int, so a larger count would not survive the cast below.
    if (dataLen > static_cast<size_t>(INT32_MAX)) {
        log("Texture2D::initWithData: %zu bytes refused: too large", dataLen);
        return false;
    }
    MipmapInfo level;
    level.address = static_cast<const unsigned char*>(data);
    level.len = static_cast<int>(dataLen);
    return initWithMipmaps(&level, 1, pixelFormat, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithImage(const ImageSource& image)
{
    return initWithImage(image, defaultAlphaPixelFormat());
}

// Takes one of three routes: mipmapped images and compressed ones are uploaded in their own
// format, ignoring the requested one, and only plain single-level pixels may be converted first.
bool Texture2D::initWithImage(const ImageSource& image, PixelFormat format)
{
    // A mipmapped image may lack the main data pointer, because its pixels are reached through the
    // level entries.
    if (!image.data && image.numberOfMipmaps <= 1) {
        log("Texture2D::initWithImage: image without pixels refused");
        return false;
    }
    _filePath = image.filePath;
    const int maxTextureSize = RenderEnvironment::getMaxTextureSize();
    if (image.width > maxTextureSize || image.height > maxTextureSize) {
        log("Texture2D::initWithImage: image \"%s\" of %d x %d exceeds the maximum texture size %d",
            image.filePath.c_str(), image.width, image.height, maxTextureSize);
        return false;
    }

    bool ok = false;
    const PixelFormatInfo* renderInfo = pixelFormatInfo(image.renderFormat);
    if (image.numberOfMipmaps > 1) {
        ok = initWithMipmaps(image.mipmaps, image.numberOfMipmaps, image.renderFormat, image.width, image.height);
    } else if (renderInfo && renderInfo->compressed) {
        ok = initWithData(image.data, image.dataLen, image.renderFormat, image.width, image.height,
                          Size(static_cast<float>(image.width), static_cast<float>(image.height)));
    } else {
        PixelFormat target = format;
        // Without a definite request the target equals the source format, and the conversion
        // returns the pixels untouched.
        if (target == PF::AUTO || target == PF::NONE)
            target = image.renderFormat;
        unsigned char* converted = nullptr;
        size_t convertedLen = 0;
        const PixelFormat produced =
            convertDataToFormat(image.data, image.dataLen, image.renderFormat, target, &converted, &convertedLen);
        ok = initWithData(converted, convertedLen, produced, image.width, image.height,
                          Size(static_cast<float>(image.width), static_cast<float>(image.height)));
        // Only a buffer made by the conversion is freed; otherwise the pointer is still the
        // image's own data. GL has copied the pixels by now.
        if (converted != image.data)
            delete[] converted;
    }
    // Set after the upload because initWithMipmaps clears the flag.
    _hasPremultipliedAlpha = image.premultipliedAlpha;
    return ok;
}

bool Texture2D::initWithString(const char* text, const std::string& fontName, float fontSize, const Size& dimensions,
                               int hAlignment, int vAlignment, bool enableWrap, int overflow)
{
    FontDefinition definition;
    definition._fontName = fontName;
    // The fraction is cut off before any scaling: 12.9 becomes 12.
    definition._fontSize = static_cast<int>(fontSize);
    definition._dimensions = dimensions;
    definition._alignment = hAlignment;
    definition._vertAlignment = vAlignment;
    definition._enableWrap = enableWrap;
    definition._overflow = overflow;
    return initWithString(text, definition);
}

// Scales the definition to pixels, has the text rasterized and uploads the result, converting it
// first when a default format other than AUTO or RGBA8888 is set. Returns false for empty text, an
// unknown vertical alignment, or a rasterizer that fails or gives no pixels.
bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition)
{
    if (!text || !*text) {
        log("Texture2D::initWithString: empty text refused");
        return false;
    }
    int high = 0;
    switch (textDefinition._vertAlignment) {
    case 0:
        high = 1;
        break;
    case 2:
        high = 2;
        break;
    case 1:
        high = 3;
        break;
    default:
        log("Texture2D::initWithString: vertical alignment %d refused", textDefinition._vertAlignment);
        return false;
    }
    // Both alignments are recoded the same way, 0 to 1, 1 to 3 and 2 to 2, with the vertical code
    // in the upper four bits. Two alignments of 1 give 0x33. Any horizontal value other than 0 or
    // 1 counts as 2.
    const int low = textDefinition._alignment == 0 ? 1 : textDefinition._alignment == 1 ? 3 : 2;
    const int alignment = (high << 4) | low;

    // Changes go to a copy, leaving the caller's definition as it was. With a scale factor of 2, a
    // font size of 12 is drawn at 24, and getContentSize later divides the larger result back.
    FontDefinition definition = textDefinition;
    const float scale = RenderEnvironment::contentScaleFactor();
    definition._fontSize = static_cast<int>(static_cast<float>(definition._fontSize) * scale);
    definition._dimensions.width *= scale;
    definition._dimensions.height *= scale;
    definition._stroke._strokeSize *= scale;
    definition._shadow._shadowEnabled = false;

    TextRasterizer rasterizer = textRasterizer();
    if (!rasterizer)
        rasterizer = &deviceTextRasterizer;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    bool premultiplied = false;
    if (!rasterizer(text, definition, alignment, &pixels, &width, &height, &premultiplied) || !pixels)
        return false;
    // Frees the pixels on every way out. Since it uses free, a rasterizer set through
    // setTextRasterizer must allocate its buffer with malloc.
    std::unique_ptr<unsigned char, void (*)(void*)> owned(pixels, &std::free);

    // The rasterizer is expected to deliver four bytes per pixel, as the upload and the conversion
    // both treat its output as RGBA8888.
    const size_t length = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    bool ok = false;
    const PixelFormat wanted = defaultAlphaPixelFormat();
    if (wanted == PF::AUTO || wanted == PF::RGBA8888) {
        ok = initWithData(pixels, length, PF::RGBA8888, width, height, Size());
    } else {
        unsigned char* converted = nullptr;
        size_t convertedLen = 0;
        const PixelFormat produced =
            convertDataToFormat(pixels, length, PF::RGBA8888, wanted, &converted, &convertedLen);
        ok = initWithData(converted, convertedLen, produced, width, height, Size());
        if (converted != pixels)
            delete[] converted;
    }
    _hasPremultipliedAlpha = premultiplied;
    return ok;
}

// Overwrites a rectangle of the base level only; smaller mipmap levels keep their old contents.
// The data must be in the texture's stored format, which after a conversion can differ from that
// of the source image.
bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height)
{
    if (!_name)
        return false;
    const PixelFormatInfo* info = pixelFormatInfo(_pixelFormat);
    if (!info || info->compressed)
        return false;
    GL::bindTexture2D(_name);
    glc::texSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info->format, info->type, data);
    return true;
}

// ---------------------------------------------------------------- sampling

void Texture2D::setTexParameters(const TexParams& p)
{
    // Sampling parameters belong to the bound texture, so the bind has to come first.
    GL::bindTexture2D(_name);
    glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(p.minFilter));
    glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(p.magFilter));
    glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(p.wrapS));
    glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(p.wrapT));
}

void Texture2D::setAliasTexParameters()
{
    if (!_antialiasEnabled)
        return;
    // Recorded even when no GL texture exists yet, so that initWithMipmaps picks its filters
    // accordingly.
    _antialiasEnabled = false;
    if (!_name)
        return;
    GL::bindTexture2D(_name);
    // The mipmap variant is used only when smaller levels exist, since a texture without them
    // would be incomplete under it.
    glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Counterpart of setAliasTexParameters: it returns early if smoothing is already on, and otherwise
// stores the choice for later loads and applies it to the current texture, if there is one.
void Texture2D::setAntiAliasTexParameters()
{
    if (_antialiasEnabled)
        return;
    _antialiasEnabled = true;
    if (!_name)
        return;
    GL::bindTexture2D(_name);
    glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glc::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void Texture2D::generateMipmap()
{
    if (!_name)
        return;
    GL::bindTexture2D(_name);
    glc::generateMipmap(GL_TEXTURE_2D);
    // From now on the two filter setters choose mipmap filters. The filter currently in force is
    // not changed here.
    _hasMipmaps = true;
}

// ------------------------------------------------------------------ drawing

namespace {

// Draws four corners as a triangle strip with the texture's own program, or nothing when it has
// none. The arrays are read from client memory during the draw call, so the callers can keep them
// on the stack.
void drawTextureStrip(Texture2D* texture, const GLfloat* vertices, const GLfloat* coordinates)
{
    GLProgram* program = texture->getGLProgram();
    if (!program)
        return;
    GL::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
    // The program has to be in use before its uniforms are set, as GL writes uniforms to the
    // current program.
    program->use();
    program->setUniformsForBuiltins();
    GL::bindTexture2D(texture->getName());
    // A buffer left bound would make GL take the two pointers below for offsets into it.
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glc::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace

void Texture2D::drawAtPoint(const Vec2& point)
{
    // The lower corners get _maxT and the upper ones 0, so the first row of the pixel data appears
    // at the top.
    const GLfloat coordinates[] = {0.0f, _maxT, _maxS, _maxT, 0.0f, 0.0f, _maxS, 0.0f};
    // The drawn size comes from the pixel dimensions, without dividing by the content scale
    // factor.
    const GLfloat width = static_cast<GLfloat>(_pixelsWide) * _maxS;
    const GLfloat height = static_cast<GLfloat>(_pixelsHigh) * _maxT;
    const GLfloat vertices[] = {point.x, point.y,          width + point.x, point.y,
                                point.x, height + point.y, width + point.x, height + point.y};
    drawTextureStrip(this, vertices, coordinates);
}

// Stretches the texture to fill the rectangle, whatever its proportions; the corner order matches
// that of drawAtPoint.
void Texture2D::drawInRect(const Rect& rect)
{
    const GLfloat coordinates[] = {0.0f, _maxT, _maxS, _maxT, 0.0f, 0.0f, _maxS, 0.0f};
    const GLfloat x0 = rect.origin.x, y0 = rect.origin.y;
    const GLfloat x1 = rect.origin.x + rect.size.width, y1 = rect.origin.y + rect.size.height;
    const GLfloat vertices[] = {x0, y0, x1, y0, x0, y1, x1, y1};
    drawTextureStrip(this, vertices, coordinates);
}

// ----------------------------------------------------------------- queries

Size Texture2D::getContentSize() const
{
    // A texture 200 pixels wide reports 100 at a scale factor of 2.
    const float scale = RenderEnvironment::contentScaleFactor();
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

void Texture2D::setGLProgram(GLProgram* program)
{
    // The reference held here is dropped in the destructor.
    assignRetained(_shaderProgram, program);
}

// Returns 0 for a format without a table row, so a caller dividing by the result has to check it
// first.
unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format) const
{
    const auto* info = pixelFormatInfo(format);
    return info ? static_cast<unsigned int>(info->bpp) : 0u;
}

unsigned int Texture2D::getBitsPerPixelForFormat() const
{
    return getBitsPerPixelForFormat(_pixelFormat);
}

std::string Texture2D::getDescription() const
{
    char text[160];
    std::snprintf(text, sizeof(text), "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>",
                  _name, static_cast<long>(_pixelsWide), static_cast<long>(_pixelsHigh), _maxS, _maxT);
    return text;
}

// Returns null for any format without a case, among them BGRA8888 and AUTO, so check the result
// before printing it. A name is no sign that the format can be loaded, which depends on the table.
const char* Texture2D::getStringForFormat(PixelFormat format)
{
    switch (format) {
    case PF::RGBA8888:
        return "RGBA8888";
    case PF::RGB888:
        return "RGB888";
    case PF::RGB565:
        return "RGB565";
    case PF::A8:
        return "A8";
    case PF::I8:
        return "I8";
    case PF::AI88:
        return "AI88";
    case PF::RGBA4444:
        return "RGBA4444";
    case PF::RGB5A1:
        return "RGB5A1";
    case PF::PVRTC4:
        return "PVRTC4";
    case PF::PVRTC4A:
        return "PVRTC4A";
    case PF::PVRTC2:
        return "PVRTC2";
    case PF::PVRTC2A:
        return "PVRTC2A";
    case PF::ETC:
        return "ETC";
    case PF::S3TC_DXT1:
        return "S3TC_DXT1";
    case PF::S3TC_DXT3:
        return "S3TC_DXT3";
    case PF::S3TC_DXT5:
        return "S3TC_DXT5";
    case PF::ATC_RGB:
        return "ATC_RGB";
    case PF::ATC_EXPLICIT_ALPHA:
        return "ATC_EXPLICIT_ALPHA";
    case PF::ATC_INTERPOLATED_ALPHA:
        return "ATC_INTERPOLATED_ALPHA";
    default:
        return nullptr;
    }
}

const char* Texture2D::getStringForFormat() const
{
    return getStringForFormat(_pixelFormat);
}

// Applies to later text loads and to image loads that name no format; existing textures keep
// theirs.
void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format)
{
    defaultAlphaPixelFormat() = format;
}
Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat()
{
    return defaultAlphaPixelFormat();
}
const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap()
{
    return pixelFormatInfoTable();
}

void Texture2D::setAlphaTexture(Texture2D* alphaTexture)
{
    // Null is ignored, so an alpha texture can be replaced but not removed through this call.
    if (!alphaTexture)
        return;
    // Retaining before releasing matters when the same texture is set again: the other order could
    // destroy it in between.
    alphaTexture->retain();
    if (_alphaTexture)
        _alphaTexture->release();
    _alphaTexture = alphaTexture;
    _hasPremultipliedAlpha = true;
}

// Without a sprite frame the insets become the texture's default; with one they apply to that
// frame alone and replace any earlier entry. The record is created on first use, so textures
// without insets carry none.
void Texture2D::addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    if (!_ninePatchInfo)
        _ninePatchInfo = new NinePatchInfo();
    if (!spriteFrame)
        _ninePatchInfo->capInsetSize = capInsets;
    else
        _ninePatchInfo->capInsetMap[spriteFrame] = capInsets;
}

// Looks for the frame's own insets, then falls back to the texture's default. With no record at
// all the result is an empty rectangle.
Rect Texture2D::getSpriteFrameCapInset(SpriteFrame* spriteFrame) const
{
    if (!_ninePatchInfo)
        return Rect();
    if (spriteFrame) {
        auto it = _ninePatchInfo->capInsetMap.find(spriteFrame);
        if (it != _ninePatchInfo->capInsetMap.end())
            return it->second;
    }
    return _ninePatchInfo->capInsetSize;
}

// Drops only the frame's own entry, so lookups for it return the default again. A frame without an
// entry changes nothing.
void Texture2D::removeSpriteFrameCapInset(SpriteFrame* spriteFrame)
{
    if (_ninePatchInfo)
        _ninePatchInfo->capInsetMap.erase(spriteFrame);
}

} // namespace e2d
