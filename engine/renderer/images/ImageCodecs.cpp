// PNG and JPEG: decoding through libpng and libjpeg, and saving.
#include "renderer/images/Image.h"

#include "base/Log.h"
#include "base/ZipUtils.h"
#include "platform/AtomicFileWriter.h"

#include <fcntl.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace e2d {

namespace {

using PF = Texture2D::PixelFormat;

// ---- PNG reading -----------------------------------------------------------

struct PngSource {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

void pngReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->offset) {
        png_error(png, "pngReaderCallback failed");
        return;
    }
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

void pngWarningIgnored(png_structp, png_const_charp) {}

void pngErrorToLongjmp(png_structp png, png_const_charp message)
{
    log("Image: PNG decode failed: %s", message);
    png_longjmp(png, 1);
}

// Bytes of image data (IDAT chunks) the file holds, as far as its chunks
// lie inside the buffer.
std::int64_t pngCompressedBytes(const unsigned char* data, size_t size)
{
    std::int64_t total = 0;
    size_t offset = 8;
    while (offset + 8 <= size) {
        const std::uint32_t length = (std::uint32_t(data[offset]) << 24) | (std::uint32_t(data[offset + 1]) << 16) |
                                     (std::uint32_t(data[offset + 2]) << 8) | data[offset + 3];
        const size_t present = std::min<size_t>(length, size - offset - 8);
        if (std::memcmp(data + offset + 4, "IDAT", 4) == 0)
            total += static_cast<std::int64_t>(present);
        if (present < length)
            break;
        offset += 12 + static_cast<size_t>(length);
    }
    return total;
}

struct PngDecoded {
    unsigned char* pixels = nullptr;
    size_t size = 0;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colorType = 0;
};

// Plain C data only between setjmp and longjmp: nothing here has a destructor.
bool pngDecode(const unsigned char* data, size_t size, std::int64_t maxPixels, PngDecoded* result)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorToLongjmp, pngWarningIgnored);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source = {data, size, 0};
    png_bytep* volatile rows = nullptr;
    unsigned char* volatile pixels = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(const_cast<png_bytep*>(rows));
        std::free(pixels);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, pngReadFromMemory);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || static_cast<std::int64_t>(width) * height > maxPixels)
        png_error(png, "image dimensions refused");
    const int bitDepth = png_get_bit_depth(png, info);
    const int colorTypeIn = png_get_color_type(png, info);
    // The header's size is only believed as far as the compressed data
    // present could inflate to it.
    const std::int64_t packedRow =
        (static_cast<std::int64_t>(width) * png_get_channels(png, info) * bitDepth + 7) / 8 + 1;
    if (packedRow * height > pngCompressedBytes(data, size) * ZipUtils::kMaxDeflateRatio)
        png_error(png, "image data too short for the declared size");
    if (colorTypeIn == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorTypeIn == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int colorType = png_get_color_type(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    pixels = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!pixels || !rows)
        png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + y * rowBytes;
    png_read_image(png, const_cast<png_bytep*>(rows));
    png_read_end(png, nullptr);
    std::free(const_cast<png_bytep*>(rows));
    png_destroy_read_struct(&png, &info, nullptr);

    result->pixels = pixels;
    result->size = rowBytes * height;
    result->width = width;
    result->height = height;
    result->colorType = colorType;
    return true;
}

// ---- JPEG reading ----------------------------------------------------------

struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool truncated;
};

void jpegErrorExit(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    log("Image: JPEG decode failed: %s", message);
    std::longjmp(manager->jump, 1);
}

void jpegMessageIgnored(j_common_ptr) {}

// Warnings are not printed; the two that say the data ran out (the file
// ended, or a marker such as an appended EOI came where entropy-coded data
// belonged) turn the decode into a failure instead of an image padded with
// grey.
void jpegEmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER))
        reinterpret_cast<JpegErrorManager*>(cinfo->err)->truncated = true;
}

// One row of four-channel output to RGB. Files with an Adobe marker store
// the inks inverted (255 is no ink), as the programs that write CMYK do.
void jpegCmykRowToRgb(const unsigned char* cmyk, unsigned char* rgb, size_t width, bool inverted)
{
    for (size_t x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned ink = inverted ? cmyk[c] : 255u - cmyk[c];
            rgb[c] = static_cast<unsigned char>((ink * k + 127) / 255);
        }
    }
}

struct JpegDecoded {
    unsigned char* pixels = nullptr;
    size_t size = 0;
    int width = 0;
    int height = 0;
    int components = 0;
};

// Rows of output allocated at first; the buffer then doubles as rows
// arrive, so a header that claims more than the data holds costs only what
// was decoded before the data ran out.
constexpr size_t kJpegFirstRowsBytes = 1 << 20;

// Most output bytes one byte of file may stand for. A baseline file spends
// at least two bits on every 8 x 8 block of every component (a DC code and
// an end of block), which is 512 bytes of RGB per file byte at 4:2:0
// sampling; progressive runs of empty blocks and arithmetic coding can
// describe an image of any size in a few hundred bytes, and are believed
// only this far.
constexpr std::int64_t kJpegMaxOutputPerFileByte = 512;

// Plain C data only between setjmp and longjmp: nothing here has a destructor.
bool jpegDecode(const unsigned char* data, size_t size, std::int64_t maxPixels, JpegDecoded* result)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager error;
    unsigned char* volatile pixels = nullptr;
    unsigned char* volatile scratch = nullptr;
    cinfo.err = jpeg_std_error(&error.base);
    error.base.error_exit = jpegErrorExit;
    error.base.output_message = jpegMessageIgnored;
    error.base.emit_message = jpegEmitMessage;
    error.truncated = false;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        std::free(scratch);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // The library's own working memory (the whole-image coefficient buffers
    // of progressive files) is held to the same budget as the pixels: past
    // it the decode fails instead of allocating.
    cinfo.mem->max_memory_to_use = static_cast<long>(std::min<std::int64_t>(maxPixels * 8, LONG_MAX));
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    const bool fourChannel = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cinfo.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : fourChannel ? JCS_CMYK : JCS_RGB;
    const std::int64_t width = cinfo.image_width, height = cinfo.image_height;
    if (width == 0 || height == 0 || width * height > maxPixels) {
        log("Image: JPEG of %lld x %lld pixels refused", static_cast<long long>(width), static_cast<long long>(height));
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const std::int64_t outputBytes = width * height * (cinfo.out_color_space == JCS_GRAYSCALE ? 1 : 3);
    if (outputBytes > static_cast<std::int64_t>(size) * kJpegMaxOutputPerFileByte) {
        log("Image: JPEG of %lld x %lld pixels refused: %zu bytes of file cannot hold them",
            static_cast<long long>(width), static_cast<long long>(height), size);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    // A multi-scan file has been read whole by now.
    if (error.truncated || cinfo.output_width != width || cinfo.output_height != height) {
        log("Image: JPEG data ends early");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const int components = fourChannel ? 3 : cinfo.output_components;
    const size_t rowBytes = static_cast<size_t>(width) * components;
    if (fourChannel) {
        scratch = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(width) * 4));
        if (!scratch)
            ERREXIT1(&cinfo, JERR_OUT_OF_MEMORY, 0);
    }
    size_t rowsHeld =
        std::min<size_t>(static_cast<size_t>(height), std::max<size_t>(1, kJpegFirstRowsBytes / rowBytes));
    pixels = static_cast<unsigned char*>(std::malloc(rowBytes * rowsHeld));
    if (!pixels)
        ERREXIT1(&cinfo, JERR_OUT_OF_MEMORY, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        if (cinfo.output_scanline == rowsHeld) {
            rowsHeld = std::min<size_t>(static_cast<size_t>(height), rowsHeld * 2);
            auto* grown = static_cast<unsigned char*>(std::realloc(pixels, rowBytes * rowsHeld));
            if (!grown)
                ERREXIT1(&cinfo, JERR_OUT_OF_MEMORY, 0);
            pixels = grown;
        }
        unsigned char* out = pixels + rowBytes * cinfo.output_scanline;
        JSAMPROW row = fourChannel ? scratch : out;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            error.truncated = true;
        if (error.truncated)
            break;
        if (fourChannel)
            jpegCmykRowToRgb(scratch, out, static_cast<size_t>(width), cinfo.saw_Adobe_marker);
    }
    if (!error.truncated)
        jpeg_finish_decompress(&cinfo);
    std::free(scratch);
    scratch = nullptr;
    if (error.truncated) {
        log("Image: JPEG data ends early");
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        return false;
    }
    result->pixels = pixels;
    result->size = rowBytes * static_cast<size_t>(height);
    result->width = static_cast<int>(width);
    result->height = static_cast<int>(height);
    result->components = components;
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// ---- writing ---------------------------------------------------------------

// Writes the file at `target` with `encode` (an encoder writing to a FILE*)
// as one whole-file write: the old file stays whole until the new one is
// complete, and what a write killed midway left goes at the next run's
// first write of it. A failed encoding says so in one line naming `format`.
template <typename Encode> bool writeImageFile(const std::string& target, const char* format, Encode&& encode)
{
    AtomicFileWriter writer(target);
    if (!writer.isOpen())
        return false;
    // The encoder's stream closes its own copy; the writer keeps its lock.
    const int fd = ::fcntl(writer.fd(), F_DUPFD_CLOEXEC, 0);
    FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file && fd >= 0)
        ::close(fd);
    bool encoded = file && encode(file);
    if (file && std::fclose(file) != 0)
        encoded = false;
    if (!encoded) {
        log("Image: writing %s \"%s\" failed", format, target.c_str());
        return false;
    }
    return writer.commit();
}

bool pngWrite(FILE* file, const unsigned char* pixels, int width, int height, bool alpha)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorToLongjmp, pngWarningIgnored);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t rowBytes = static_cast<size_t>(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y)
        png_write_row(png, pixels + rowBytes * y);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool jpegWrite(FILE* file, const unsigned char* rgb, int width, int height)
{
    jpeg_compress_struct cinfo;
    JpegErrorManager error;
    cinfo.err = jpeg_std_error(&error.base);
    error.base.error_exit = jpegErrorExit;
    error.base.output_message = jpegMessageIgnored;
    error.truncated = false;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgb) + rowBytes * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

bool Image::initWithPngData(const unsigned char* data, std::int64_t dataLen)
{
    if (dataLen < 8 || png_sig_cmp(data, 0, 8) != 0) {
        log("Image: \"%s\" has no PNG signature", _filePath.c_str());
        return false;
    }
    PngDecoded decoded;
    if (!pngDecode(data, static_cast<size_t>(dataLen), getMaxPixelCount(), &decoded))
        return false;
    switch (decoded.colorType) {
    case PNG_COLOR_TYPE_GRAY:
        _renderFormat = PF::I8;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        _renderFormat = PF::AI88;
        break;
    case PNG_COLOR_TYPE_RGB:
        _renderFormat = PF::RGB888;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        _renderFormat = PF::RGBA8888;
        break;
    default:
        std::free(decoded.pixels);
        log("Image: PNG \"%s\" decodes to an unexpected colour type %d", _filePath.c_str(), decoded.colorType);
        return false;
    }
    _data = decoded.pixels;
    _dataLen = static_cast<std::int64_t>(decoded.size);
    _width = static_cast<int>(decoded.width);
    _height = static_cast<int>(decoded.height);
    if (decoded.colorType == PNG_COLOR_TYPE_RGB_ALPHA && isPNGPremultipliedAlphaEnabled())
        premultiplyAlpha();
    return true;
}

bool Image::initWithJpgData(const unsigned char* data, std::int64_t dataLen)
{
    JpegDecoded decoded;
    if (!jpegDecode(data, static_cast<size_t>(dataLen), getMaxPixelCount(), &decoded))
        return false;
    _renderFormat = decoded.components == 1 ? PF::I8 : PF::RGB888;
    _data = decoded.pixels;
    _dataLen = static_cast<std::int64_t>(decoded.size);
    _width = decoded.width;
    _height = decoded.height;
    return true;
}

bool Image::saveToFile(const std::string& filename, bool isToRGB)
{
    if (filename.empty() || !_data || _width <= 0 || _height <= 0) {
        log("Image: nothing to save to \"%s\"", filename.c_str());
        return false;
    }
    if (_renderFormat != PF::RGBA8888 && _renderFormat != PF::RGB888) {
        log("Image: cannot save \"%s\": only RGBA8888 and RGB888 images are saved", filename.c_str());
        return false;
    }
    std::string lower = filename;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find(".png") != std::string::npos)
        return saveImageToPNG(filename, isToRGB);
    return saveImageToJPG(filename);
}

bool Image::saveImageToPNG(const std::string& filePath, bool isToRGB)
{
    const bool withAlpha = hasAlpha() && !isToRGB;
    const std::int64_t pixels = static_cast<std::int64_t>(_width) * _height;
    std::vector<unsigned char> converted;
    const unsigned char* source = _data;
    if (withAlpha && _hasPremultipliedAlpha) {
        // PNG stores straight alpha.
        converted.resize(static_cast<size_t>(pixels) * 4);
        for (std::int64_t i = 0; i < pixels; ++i) {
            const unsigned char* p = _data + i * 4;
            unsigned char* q = converted.data() + i * 4;
            const unsigned a = p[3];
            for (int c = 0; c < 3; ++c)
                q[c] = a ? static_cast<unsigned char>(std::min(255u, (p[c] * 255u + a / 2) / a)) : 0;
            q[3] = p[3];
        }
        source = converted.data();
    } else if (!withAlpha && hasAlpha()) {
        converted.resize(static_cast<size_t>(pixels) * 3);
        for (std::int64_t i = 0; i < pixels; ++i)
            std::memcpy(converted.data() + i * 3, _data + i * 4, 3);
        source = converted.data();
    }
    return writeImageFile(filePath, "PNG",
                          [&](FILE* file) { return pngWrite(file, source, _width, _height, withAlpha); });
}

bool Image::saveImageToJPG(const std::string& filePath)
{
    const std::int64_t pixels = static_cast<std::int64_t>(_width) * _height;
    std::vector<unsigned char> rgb;
    const unsigned char* source = _data;
    if (hasAlpha()) {
        rgb.resize(static_cast<size_t>(pixels) * 3);
        for (std::int64_t i = 0; i < pixels; ++i)
            std::memcpy(rgb.data() + i * 3, _data + i * 4, 3);
        source = rgb.data();
    }
    return writeImageFile(filePath, "JPEG", [&](FILE* file) { return jpegWrite(file, source, _width, _height); });
}

} // namespace e2d
