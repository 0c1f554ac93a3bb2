/*
 * Puts one fuzz input through the engine's inflate and image decoding code and reports the first
 * contradiction it keeps. The family decides whether the inflate calls run and which detected
 * format goes on to a full decode; a decoded image is then measured and read byte by byte. Pixel
 * limit, inflate limit and GPU support are static engine state, so runImageFuzzInput changes them
 * for the run and sets them again before it returns. Calls must therefore not overlap.
 */
#include "ImageFuzz.h"

#include "base/ZipUtils.h"
#include "renderer/images/Image.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using e2d::Image;
using PF = e2d::Texture2D::PixelFormat;

namespace {

// Tga and Zip end in UNKNOWN here, but runImageFuzzInput tests those two families by other means
// before it would ask.
Image::Format imageFuzzFormatOf(ImageFuzzFamily family)
{
    switch (family) {
    case ImageFuzzFamily::Png:
        return Image::Format::PNG;
    case ImageFuzzFamily::Jpeg:
        return Image::Format::JPG;
    case ImageFuzzFamily::Pvr:
        return Image::Format::PVR;
    case ImageFuzzFamily::Pkm:
        return Image::Format::ETC;
    case ImageFuzzFamily::Dds:
        return Image::Format::S3TC;
    case ImageFuzzFamily::Ktx:
        return Image::Format::ATITC;
    default:
        return Image::Format::UNKNOWN;
    }
}

// Bytes per pixel of the uncompressed layouts a decode can produce.
int imageFuzzBytesPerPixel(PF format)
{
    switch (format) {
    case PF::RGBA8888:
    case PF::BGRA8888:
        return 4;
    case PF::RGB888:
        return 3;
    case PF::RGB565:
    case PF::RGBA4444:
    case PF::RGB5A1:
    case PF::AI88:
        return 2;
    case PF::A8:
    case PF::I8:
        return 1;
    // Zero stands for a layout without whole bytes per pixel, such as a compressed one, and makes
    // imageFuzzCheck skip its size comparisons.
    default:
        return 0;
    }
}

std::string imageFuzzCheck(const Image& image)
{
    if (image.getWidth() <= 0 || image.getHeight() <= 0 || !image.getData() || image.getDataLen() <= 0)
        return "decoded image without size or pixels";
    const int bpp = imageFuzzBytesPerPixel(image.getRenderFormat());
    // Widened before multiplying: 65536 x 65536 would overflow a 32-bit int.
    const std::int64_t pixels = std::int64_t(image.getWidth()) * image.getHeight();
    if (image.getNumberOfMipmaps() <= 0) {
        // A longer buffer passes. A 3 x 2 RGB565 image needs at least 6 * 2 = 12 bytes.
        if (bpp && image.getDataLen() < pixels * bpp)
            return "pixel buffer shorter than width x height";
        // Touch every byte so a short allocation shows under the sanitizer.
        volatile unsigned sum = 0;
        for (std::int64_t i = 0; i < image.getDataLen(); ++i)
            sum = sum + image.getData()[i];
        return "";
    }
    // Must come before the loop, which uses the count to index the mipmap array.
    if (image.getNumberOfMipmaps() > Image::MIPMAP_MAX)
        return "more mipmaps than the array holds";
    std::int64_t w = image.getWidth(), h = image.getHeight();
    for (int i = 0; i < image.getNumberOfMipmaps(); ++i) {
        const auto& level = image.getMipmaps()[i];
        if (!level.address || level.len <= 0)
            return "empty mipmap level";
        if (bpp && level.len < w * h * bpp)
            return "mipmap level shorter than its pixels";
        volatile unsigned sum = 0;
        for (int k = 0; k < level.len; ++k)
            sum = sum + level.address[k];
        // Halves rounding down but never below 1, so 5 x 2 is followed by 2 x 1 and then 1 x 1.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return "";
}

} // namespace

const char* imageFuzzFamilyName(ImageFuzzFamily family)
{
    switch (family) {
    case ImageFuzzFamily::Png:
        return "image_png";
    case ImageFuzzFamily::Jpeg:
        return "image_jpeg";
    case ImageFuzzFamily::Tga:
        return "image_tga";
    case ImageFuzzFamily::Pvr:
        return "image_pvr";
    case ImageFuzzFamily::Pkm:
        return "image_pkm";
    case ImageFuzzFamily::Dds:
        return "image_dds";
    case ImageFuzzFamily::Ktx:
        return "image_ktx";
    case ImageFuzzFamily::Zip:
        return "image_zip";
    }
    return "";
}

ImageFuzzOutcome runImageFuzzInput(ImageFuzzFamily family, const std::uint8_t* data, std::size_t size,
                                   ImageFuzzLimits limits)
{
    ImageFuzzOutcome outcome;
    const std::int64_t savedLimit = Image::getMaxPixelCount();
    const std::int64_t savedInflate = e2d::ZipUtils::getInflateLimit();
    if (limits == ImageFuzzLimits::Lowered) {
        Image::setMaxPixelCount(1024 * 1024);
        e2d::ZipUtils::setInflateLimit(16 * 1024 * 1024);
    }

    if (family == ImageFuzzFamily::Zip) {
        e2d::ZipUtils::setPvrEncryptionKey(0x01020304u, 0x05060708u, 0x090a0b0cu, 0x0d0e0f10u);
        unsigned char* out = nullptr;
        const std::int64_t n = e2d::ZipUtils::inflateMemory(data, static_cast<std::int64_t>(size), &out);
        // A positive length must come with a buffer, and zero or a negative result with none.
        if ((n > 0) != (out != nullptr))
            outcome.problem = "inflateMemory result and buffer disagree";
        std::free(out);
        // inflateCCZBuffer gets a writable copy, so the detection and decode below still see the
        // caller's bytes.
        std::vector<unsigned char> copy(data, data + size);
        // The old pointer was just freed; left in place, a refused input would look as if it had
        // returned a buffer and would be freed twice.
        out = nullptr;
        const int c = e2d::ZipUtils::inflateCCZBuffer(copy.data(), static_cast<std::int64_t>(copy.size()), &out);
        if ((c > 0) != (out != nullptr))
            outcome.problem = "inflateCCZBuffer result and buffer disagree";
        if (out) {
            volatile unsigned sum = 0;
            for (int i = 0; i < c; ++i)
                sum = sum + out[i];
        }
        std::free(out);
    }

    const Image::Format format = Image::detectFormat(data, static_cast<std::int64_t>(size));
    const bool wrapped = e2d::ZipUtils::isGZipBuffer(data, static_cast<std::int64_t>(size)) ||
                         e2d::ZipUtils::isCCZBuffer(data, static_cast<std::int64_t>(size));
    // TGA is taken by elimination: neither wrapped in gzip or CCZ nor recognised by detectFormat.
    const bool wanted = family == ImageFuzzFamily::Zip   ? wrapped
                        : family == ImageFuzzFamily::Tga ? (!wrapped && format == Image::Format::UNKNOWN)
                                                         : format == imageFuzzFormatOf(family);
    // A problem found while inflating skips the decode, so its text is not overwritten.
    if (wanted && outcome.problem.empty()) {
        // Odd-sized inputs take the paths that keep compressed data for the GPU.
        Image::GPUSupport gpu;
        // A 101-byte input runs with the compressed formats on and npot off, a 100-byte one with
        // the defaults. The choice hangs on the input alone, so a replay repeats it.
        if (size % 2) {
            gpu.pvrtc = gpu.etc = gpu.s3tc = gpu.atitc = gpu.bgra8888 = true;
            gpu.npot = false;
        }
        Image::setGPUSupport(gpu);
        Image* image = new Image();
        outcome.decoded = image->initWithImageData(data, static_cast<std::int64_t>(size));
        if (outcome.decoded)
            outcome.problem = imageFuzzCheck(*image);
        // Released after the check, which reads the pixels the image holds.
        image->release();
        Image::setGPUSupport(Image::GPUSupport());
    }
    // Anything that returns early above this point would leave the lowered limits in force for
    // later callers.
    Image::setMaxPixelCount(savedLimit);
    e2d::ZipUtils::setInflateLimit(savedInflate);
    return outcome;
}
