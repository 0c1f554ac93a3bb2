/*
 * Loads an image from a file or memory and holds the pixels for a texture upload. The file entry
 * points read the bytes and pass them to initWithImageData, which strips a CCZ or gzip wrapper,
 * detects the format by content and calls the matching reader. Pixel memory comes from malloc and
 * belongs to the Image; releaseData frees it before a new decode, after a failed one and on
 * destruction. Process-wide settings sit in atomics, so a decode on another thread can read them
 * without a lock.
 */
#include "renderer/images/Image.h"

#include "base/Data.h"
#include "base/Log.h"
#include "base/ZipUtils.h"
#include "platform/FileUtils.h"
#include "renderer/images/TGALoader.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace e2d {

namespace {

using PF = Texture2D::PixelFormat;

std::atomic<bool> s_pngPremultipliedAlphaEnabled{true};
// The ll suffix makes the product 64-bit, as the limit may be set beyond the range of int.
std::atomic<std::int64_t> s_maxPixelCount{16384ll * 16384};

// GPU support as bits, so the loader thread reads one coherent value.
constexpr unsigned kSupportNPOT = 1;
constexpr unsigned kSupportPVRTC = 2;
constexpr unsigned kSupportETC = 4;
constexpr unsigned kSupportS3TC = 8;
constexpr unsigned kSupportATITC = 16;
constexpr unsigned kSupportBGRA = 32;
std::atomic<unsigned> s_gpuSupport{kSupportNPOT};

// Lets unique_ptr own malloc buffers, which must go back through free and not delete.
struct FreeDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};

} // namespace

// Read by the PVR reader in ImageCompressed.cpp.
std::atomic<bool> g_imagePvrHasPremultipliedAlpha{false};

void Image::setGPUSupport(const GPUSupport& support)
{
    // The mask is built locally and stored once, so a concurrent reader sees either the old set or
    // the new one, not a mixture.
    unsigned bits = 0;
    bits |= support.npot ? kSupportNPOT : 0;
    bits |= support.pvrtc ? kSupportPVRTC : 0;
    bits |= support.etc ? kSupportETC : 0;
    bits |= support.s3tc ? kSupportS3TC : 0;
    bits |= support.atitc ? kSupportATITC : 0;
    bits |= support.bgra8888 ? kSupportBGRA : 0;
    s_gpuSupport.store(bits);
}

Image::GPUSupport Image::getGPUSupport()
{
    const unsigned bits = s_gpuSupport.load();
    GPUSupport s;
    s.npot = bits & kSupportNPOT;
    s.pvrtc = bits & kSupportPVRTC;
    s.etc = bits & kSupportETC;
    s.s3tc = bits & kSupportS3TC;
    s.atitc = bits & kSupportATITC;
    s.bgra8888 = bits & kSupportBGRA;
    return s;
}

void Image::setPNGPremultipliedAlphaEnabled(bool enabled)
{
    s_pngPremultipliedAlphaEnabled.store(enabled);
}
bool Image::isPNGPremultipliedAlphaEnabled()
{
    return s_pngPremultipliedAlphaEnabled.load();
}
void Image::setPVRImagesHavePremultipliedAlpha(bool have)
{
    g_imagePvrHasPremultipliedAlpha.store(have);
}

std::int64_t Image::getMaxPixelCount()
{
    return s_maxPixelCount.load();
}
void Image::setMaxPixelCount(std::int64_t pixels)
{
    // Zero or a negative limit is ignored and the previous one stays in force.
    if (pixels > 0)
        s_maxPixelCount.store(pixels);
}

Image::Image() = default;

Image::~Image()
{
    releaseData();
}

// Ownership depends on _unpack: when set, each mipmap level owns a buffer of its own; otherwise
// _data is the single allocation and the level addresses are not freed. Both _unpack and the level
// count must therefore still hold their old values when freeing starts. Clearing everything
// afterwards makes a second call harmless.
void Image::releaseData()
{
    if (_unpack) {
        for (int i = 0; i < _numberOfMipmaps; ++i)
            std::free(const_cast<unsigned char*>(_mipmaps[i].address));
    } else {
        std::free(_data);
    }
    _data = nullptr;
    _dataLen = 0;
    _unpack = false;
    _numberOfMipmaps = 0;
    for (auto& level : _mipmaps)
        level = Texture2D::MipmapInfo();
}

bool Image::acceptsSize(std::int64_t width, std::int64_t height, const char* what) const
{
    // Each side is bounded before the multiplication, and the || order matters: two sides of at
    // most 0x7FFFFFFF cannot overflow the 64-bit product. With the default limit of 268435456
    // pixels, 16384 x 16384 passes and 20000 x 20000 is refused.
    if (width <= 0 || height <= 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || width * height > getMaxPixelCount()) {
        log("Image: refusing %s \"%s\" of %lld x %lld pixels", what, _filePath.c_str(), static_cast<long long>(width),
            static_cast<long long>(height));
        return false;
    }
    return true;
}

namespace {

// The bytes of an image file, or one line saying why not (a file that is no
// regular file or is too large is named with the reason, not read).
bool readImageFile(FileUtils& files, const std::string& fullPath, const std::string& name, Data* data)
{
    ResizableBufferAdapter<Data> buffer(data);
    std::string why;
    // A successful read that yields no bytes counts as a failure too, as there would be nothing to
    // decode.
    if (files.loadFileInto(fullPath, buffer, FileUtils::getWholeFileSizeLimit(), &why) == FileUtils::Status::Ok &&
        !data->isNull())
        return true;
    // When the path did not resolve, fullPath is empty, so the message falls back to the name the
    // caller asked for.
    if (why.empty() || fullPath.empty())
        log("Image: cannot read \"%s\"", name.c_str());
    else
        log("Image: cannot read \"%s\": %s", fullPath.c_str(), why.c_str());
    return false;
}

} // namespace

bool Image::initWithImageFile(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files)
        return false;
    // Set before reading because the log messages of the decoders quote _filePath. It also reaches
    // the texture through getTextureSource.
    _filePath = files->fullPathForFilename(path);
    Data data;
    if (!readImageFile(*files, _filePath, path, &data))
        return false;
    // The file bytes die with this scope, so a reader must not keep pointers into them.
    return initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithImageFileThreadSafe(const std::string& fullPath)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files)
        return false;
    _filePath = fullPath;
    // Only an absolute path keeps the read away from the search-path cache,
    // which belongs to the main thread.
    if (fullPath.empty() || fullPath[0] != '/') {
        log("Image: \"%s\" is not a full path", fullPath.c_str());
        return false;
    }
    Data data;
    if (!readImageFile(*files, fullPath, fullPath, &data))
        return false;
    return initWithImageData(data.getBytes(), data.getSize());
}

// Judges by content alone, never by file name. Each test checks the length before it touches the
// bytes. UNKNOWN is not yet a failure, since initWithImageData then tries TGA, a format with no
// signature at its start.
Image::Format Image::detectFormat(const unsigned char* data, std::int64_t dataLen)
{
    static const unsigned char kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (!data || dataLen <= 0)
        return Format::UNKNOWN;
    if (dataLen > 8 && std::memcmp(data, kPngSignature, 8) == 0)
        return Format::PNG;
    if (dataLen >= 5 && data[0] == 0xFF && data[1] == 0xD8)
        return Format::JPG;
    if (dataLen > 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                        (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42)))
        return Format::TIFF;
    if (dataLen > 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return Format::WEBP;
    // The older PVR header carries its tag at offset 44, while version 3 starts with "PVR" and the
    // byte 3. The minimum of 52 bytes covers both tests.
    if (dataLen >= 52 && (std::memcmp(data + 44, "PVR!", 4) == 0 ||
                          (data[0] == 'P' && data[1] == 'V' && data[2] == 'R' && data[3] == 3)))
        return Format::PVR;
    if (dataLen >= 16 && std::memcmp(data, "PKM 10", 6) == 0) {
        // Only a valid header makes it ETC; the full check lives with the reader.
        const unsigned ew = (data[8] << 8) | data[9], eh = (data[10] << 8) | data[11];
        const unsigned w = (data[12] << 8) | data[13], h = (data[14] << 8) | data[15];
        // Encoded sizes may exceed the real ones by at most 3: width 10 stored as 12 passes, 10
        // stored as 16 does not. A header that fails matches none of the later tests and ends as
        // UNKNOWN.
        if (data[6] == 0 && data[7] == 0 && ew >= w && ew - w < 4 && eh >= h && eh - h < 4)
            return Format::ETC;
    }
    if (dataLen >= 3 && std::memcmp(data, "DDS", 3) == 0)
        return Format::S3TC;
    // Byte 0 is skipped because the KTX identifier begins with a non-text byte before the letters.
    if (dataLen >= 4 && std::memcmp(data + 1, "KTX", 3) == 0)
        return Format::ATITC;
    return Format::UNKNOWN;
}

// Empty input is refused before anything is released, so the image keeps its old pixels; any later
// failure leaves it without pixels. The input must not point into this image's own data, which is
// freed before the bytes are read.
bool Image::initWithImageData(const unsigned char* data, std::int64_t dataLen)
{
    if (!data || dataLen <= 0) {
        log("Image: no bytes to decode for \"%s\"", _filePath.c_str());
        return false;
    }
    releaseData();

    // Owns the unwrapped bytes until the method returns, because the reader chosen below still
    // works on them through the bytes pointer.
    std::unique_ptr<unsigned char, FreeDeleter> unpacked;
    const unsigned char* bytes = data;
    std::int64_t length = dataLen;
    // Only one wrapper is removed: a gzip stream inside a CCZ container would go to format
    // detection still packed.
    if (ZipUtils::isCCZBuffer(data, dataLen)) {
        // The encoded form is decoded in place, so work on a copy.
        std::unique_ptr<unsigned char, FreeDeleter> copy(static_cast<unsigned char*>(std::malloc(dataLen)));
        if (!copy)
            return false;
        std::memcpy(copy.get(), data, static_cast<size_t>(dataLen));
        unsigned char* out = nullptr;
        const int n = ZipUtils::inflateCCZBuffer(copy.get(), dataLen, &out);
        if (n <= 0) {
            log("Image: CCZ container of \"%s\" does not unpack", _filePath.c_str());
            return false;
        }
        unpacked.reset(out);
        bytes = out;
        length = n;
    } else if (ZipUtils::isGZipBuffer(data, dataLen)) {
        unsigned char* out = nullptr;
        const std::int64_t n = ZipUtils::inflateMemory(data, dataLen, &out);
        if (n <= 0) {
            log("Image: gzip stream of \"%s\" does not unpack", _filePath.c_str());
            return false;
        }
        unpacked.reset(out);
        bytes = out;
        length = n;
    }

    // Detection has to follow unwrapping, as a wrapped file shows only the signature of its
    // wrapper.
    _fileType = detectFormat(bytes, length);
    bool ok = false;
    switch (_fileType) {
    case Format::PNG:
        ok = initWithPngData(bytes, length);
        break;
    case Format::JPG:
        ok = initWithJpgData(bytes, length);
        break;
    case Format::PVR:
        ok = initWithPVRData(bytes, length);
        break;
    case Format::ETC:
        ok = initWithETCData(bytes, length);
        break;
    case Format::S3TC:
        ok = initWithS3TCData(bytes, length);
        break;
    case Format::ATITC:
        ok = initWithATITCData(bytes, length);
        break;
    // Recognised just to give a clear message; otherwise these files would go to the TGA reader
    // and be reported as bad TGA.
    case Format::TIFF:
    case Format::WEBP:
        log("Image: \"%s\" is TIFF or WebP, which are not decoded", _filePath.c_str());
        break;
    default:
        ok = initWithTGAData(bytes, length);
        break;
    }
    // A reader may fail after storing part of its result, so whatever it left is dropped here.
    if (!ok)
        releaseData();
    return ok;
}

bool Image::initWithTGAData(const unsigned char* data, std::int64_t dataLen)
{
    TGAInfo* tga = tgaLoadBuffer(data, dataLen);
    if (!tga || tga->status != TGA_OK) {
        log("Image: \"%s\" is not a readable image (TGA status %d)", _filePath.c_str(), tga ? tga->status : -1);
        destroyTGAImage(tga);
        return false;
    }
    bool ok = true;
    // Types 2 and 10 are plain and run-length encoded true colour, which share the same depths;
    // type 3 is greyscale.
    if (tga->type == 2 || tga->type == 10) {
        if (tga->pixelDepth == 32)
            _renderFormat = PF::RGBA8888;
        else if (tga->pixelDepth == 24)
            _renderFormat = PF::RGB888;
        else if (tga->pixelDepth == 16)
            _renderFormat = PF::RGB5A1;
        else
            ok = false;
    } else if (tga->type == 3) {
        if (tga->pixelDepth == 8)
            _renderFormat = PF::I8;
        else
            ok = false;
    }
    if (!ok) {
        log("Image: TGA \"%s\" has an unsupported depth of %u bits", _filePath.c_str(), tga->pixelDepth);
        destroyTGAImage(tga);
        return false;
    }
    _width = static_cast<std::uint16_t>(tga->width);
    _height = static_cast<std::uint16_t>(tga->height);
    _data = tga->imageData;
    // The pixels now belong to this image. Clearing the pointer keeps destroyTGAImage from
    // releasing them along with the record.
    tga->imageData = nullptr;
    // The cast widens the product to 64 bits; 100 x 50 at 16 bits per pixel gives 10000 bytes.
    _dataLen = static_cast<std::int64_t>(_width) * _height * (tga->pixelDepth / 8);
    _fileType = Format::TGA;
    destroyTGAImage(tga);
    return true;
}

// Invalid arguments, refused sizes and short input return before releaseData, so the old image
// survives them; a failed allocation does not spare it. Four bytes per pixel are assumed whatever
// bitsPerComponent says, and surplus input is ignored. The source must not be this image's own
// buffer, since that is freed before the copy.
bool Image::initWithRawData(const unsigned char* data, std::int64_t dataLen, int width, int height,
                            int /*bitsPerComponent*/, bool preMulti)
{
    if (!data || width <= 0 || height <= 0)
        return false;
    if (!acceptsSize(width, height, "raw pixels"))
        return false;
    const std::int64_t bytes = static_cast<std::int64_t>(width) * height * 4;
    if (dataLen < bytes) {
        log("Image: raw pixels of %d x %d need %lld bytes, got %lld", width, height, static_cast<long long>(bytes),
            static_cast<long long>(dataLen));
        return false;
    }
    releaseData();
    auto* copy = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
    if (!copy)
        return false;
    std::memcpy(copy, data, static_cast<size_t>(bytes));
    _data = copy;
    _dataLen = bytes;
    _width = width;
    _height = height;
    _hasPremultipliedAlpha = preMulti;
    _renderFormat = PF::RGBA8888;
    return true;
}

// Scales the colours by alpha in place and needs four-byte pixels with alpha last. It does not
// look at the flag first, so a second call would darken the image again.
void Image::premultiplyAlpha()
{
    unsigned char* p = _data;
    const std::int64_t pixels = _dataLen / 4;
    for (std::int64_t i = 0; i < pixels; ++i, p += 4) {
        // Adding 1 lets a shift by 8 replace the division by 255: alpha 255 multiplies by 256 and
        // changes nothing, alpha 0 gives 0, and 200 at alpha 128 becomes 200 * 129 >> 8 = 100. The
        // result never exceeds alpha.
        const unsigned a = p[3] + 1u;
        p[0] = static_cast<unsigned char>((p[0] * a) >> 8);
        p[1] = static_cast<unsigned char>((p[1] * a) >> 8);
        p[2] = static_cast<unsigned char>((p[2] * a) >> 8);
    }
    _hasPremultipliedAlpha = true;
}

int Image::getBitPerPixel() const
{
    const auto& table = Texture2D::getPixelFormatInfoMap();
    auto it = table.find(_renderFormat);
    // A format missing from the table reports 0 bits; hasAlpha and isCompressed answer false in
    // that case.
    return it == table.end() ? 0 : it->second.bpp;
}

bool Image::hasAlpha() const
{
    const auto& table = Texture2D::getPixelFormatInfoMap();
    auto it = table.find(_renderFormat);
    return it != table.end() && it->second.alpha;
}

bool Image::isCompressed() const
{
    const auto& table = Texture2D::getPixelFormatInfoMap();
    auto it = table.find(_renderFormat);
    return it != table.end() && it->second.compressed;
}

// The record borrows the pixel and level pointers, so it is valid only while this image lives and
// is not decoded into again or released.
Texture2D::ImageSource Image::getTextureSource() const
{
    Texture2D::ImageSource source;
    source.data = _data;
    source.dataLen = static_cast<size_t>(_dataLen);
    source.width = _width;
    source.height = _height;
    source.renderFormat = _renderFormat;
    // An image without a level table is presented as a single level with a null table, leaving
    // data and dataLen to describe it.
    source.numberOfMipmaps = _numberOfMipmaps > 0 ? _numberOfMipmaps : 1;
    source.mipmaps = _numberOfMipmaps > 0 ? _mipmaps : nullptr;
    source.premultipliedAlpha = _hasPremultipliedAlpha;
    source.filePath = _filePath;
    return source;
}

} // namespace e2d
