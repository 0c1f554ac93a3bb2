#pragma once
// Decodes an image file held in memory into pixels a texture can take: PNG,
// JPEG and TGA, and the GPU containers PVR (v2 and v3), PKM (ETC1), DDS
// (S3TC) and KTX (ATC), each optionally wrapped in gzip or CCZ. Compressed
// formats the GPU does not take are decoded in software. Also saves pixels to
// PNG or JPEG.
//
// Threads: an Image may be built and decoded on any thread (the texture
// loader decodes on its own); it touches only itself, the read-only tables and
// the process-wide flags below, which are atomics set at start-up.

#include "base/Ref.h"
#include "renderer/Texture2D.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace e2d {

class Image : public Ref {
public:
    enum class Format : int {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        RAW_DATA = 9,
        UNKNOWN = 10,
    };

    static constexpr int MIPMAP_MAX = 16;

    // What the GPU takes directly. Everything off means every compressed
    // format is decoded in software, which is what the decoders fall back to
    // until the driver configuration says otherwise.
    struct GPUSupport {
        bool npot = true;
        bool pvrtc = false;
        bool etc = false;
        bool s3tc = false;
        bool atitc = false;
        bool bgra8888 = false;
    };
    static void setGPUSupport(const GPUSupport& support);
    static GPUSupport getGPUSupport();

    Image();
    ~Image() override;

    bool initWithImageFile(const std::string& path);
    // No search-path resolution: safe on the loader thread.
    bool initWithImageFileThreadSafe(const std::string& fullPath);
    bool initWithImageData(const unsigned char* data, std::int64_t dataLen);
    // Copies width x height x 4 bytes of RGBA8888 pixels; dataLen must cover them.
    bool initWithRawData(const unsigned char* data, std::int64_t dataLen, int width, int height, int bitsPerComponent,
                         bool preMulti = false);

    // PNG when the lower-cased path contains ".png", JPEG otherwise. Written
    // to a temporary file next to the target, then renamed over it; false
    // when anything on the way fails.
    bool saveToFile(const std::string& filename, bool isToRGB = true);
    // The same as PNG whatever the name; with isToRGB, opaque (the alpha
    // channel dropped), as a frame read back from the screen looks.
    bool saveImageToPNG(const std::string& filePath, bool isToRGB);

    unsigned char* getData() const { return _data; }
    std::int64_t getDataLen() const { return _dataLen; }
    Format getFileType() const { return _fileType; }
    Texture2D::PixelFormat getRenderFormat() const { return _renderFormat; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    const Texture2D::MipmapInfo* getMipmaps() const { return _mipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }
    int getBitPerPixel() const;
    bool hasAlpha() const;
    bool isCompressed() const;

    // The record Texture2D uploads from; points into this image.
    Texture2D::ImageSource getTextureSource() const;

    static Format detectFormat(const unsigned char* data, std::int64_t dataLen);

    static void setPNGPremultipliedAlphaEnabled(bool enabled);
    static bool isPNGPremultipliedAlphaEnabled();
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

    // Largest width x height the decoders accept (default 16384 x 16384
    // pixels); anything larger is refused before allocation.
    static std::int64_t getMaxPixelCount();
    static void setMaxPixelCount(std::int64_t pixels);

    static Texture2D::PixelFormat getDevicePixelFormat(Texture2D::PixelFormat format);

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

private:
    bool initWithPngData(const unsigned char* data, std::int64_t dataLen);
    bool initWithJpgData(const unsigned char* data, std::int64_t dataLen);
    bool initWithTGAData(const unsigned char* data, std::int64_t dataLen);
    bool initWithPVRData(const unsigned char* data, std::int64_t dataLen);
    bool initWithPVRv2Data(const unsigned char* data, std::int64_t dataLen);
    bool initWithPVRv3Data(const unsigned char* data, std::int64_t dataLen);
    bool initWithETCData(const unsigned char* data, std::int64_t dataLen);
    bool initWithS3TCData(const unsigned char* data, std::int64_t dataLen);
    bool initWithATITCData(const unsigned char* data, std::int64_t dataLen);
    bool decodePvrLevels(const unsigned char* data, std::int64_t dataLen, int formatCode, bool isV3);
    // One level of a block-compressed file: its offset from the base
    // pointer, its bytes and its size in pixels.
    struct BlockLevel {
        std::int64_t offset, size, w, h;
    };
    // Takes the checked levels (at least one) of a DDS or KTX file: kept as
    // they are in the compressed format when the GPU takes it, otherwise
    // decoded to RGBA8888 by decode(level bytes, output, width, height).
    template <class Decode>
    bool takeBlockLevels(const unsigned char* base, const BlockLevel* levels, std::size_t count, bool gpuTakesFormat,
                         Texture2D::PixelFormat compressed, Decode decode);

    bool saveImageToJPG(const std::string& filePath);

    void premultiplyAlpha();
    // Drops whatever pixels or levels this image holds.
    void releaseData();
    // Whether w x h pixels of bytesPerPixel fit the limits; logs the refusal.
    bool acceptsSize(std::int64_t width, std::int64_t height, const char* what) const;

    unsigned char* _data = nullptr;
    std::int64_t _dataLen = 0;
    int _width = 0;
    int _height = 0;
    bool _unpack = false;
    Format _fileType = Format::UNKNOWN;
    Texture2D::PixelFormat _renderFormat = Texture2D::PixelFormat::NONE;
    Texture2D::MipmapInfo _mipmaps[MIPMAP_MAX];
    int _numberOfMipmaps = 0;
    bool _hasPremultipliedAlpha = false;
    std::string _filePath;
};

} // namespace e2d
