// Decoding a 2048 x 2048 PNG and JPEG through Image against the bare library
// decode of the same bytes (the floor): the same transforms, one buffer, no
// engine code around it.
#include "fixtures/ImageFixtures.h"
#include "renderer/images/Image.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <cstring>

namespace fx = e2d::fixtures;

namespace {

constexpr int kSide = 2048;

// A photo-like picture: smooth gradients with some texture, so neither codec
// sees a trivially compressible plane.
fx::Pixels benchPicture(int channels)
{
    fx::Pixels p;
    p.width = p.height = kSide;
    p.channels = channels;
    // Rows are tightly packed, with no padding. The first operand is widened so that the product
    // is computed in size_t.
    p.data.resize(size_t(kSide) * kSide * channels);
    // A fixed seed gives the same picture, and so the same encoded bytes, on each run.
    std::uint32_t noise = 12345;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            noise = noise * 1103515245u + 12345u;
            // Takes four bits from the upper half of the generator's state, so n is 0 to 15.
            const int n = int((noise >> 16) & 15);
            std::uint8_t* q = p.data.data() + (size_t(y) * kSide + x) * channels;
            // For x = 100, y = 40 and n = 5 this gives 17, 10, 13 and alpha 255 - 12 = 243. Alpha
            // stays within 192 to 255. There are four entries, so channels must not exceed 4.
            const int v[4] = {(x / 8 + n) & 0xFF, (y / 8 + n) & 0xFF, ((x + y) / 16 + n) & 0xFF,
                              255 - ((x ^ y) & 0x3F)};
            for (int c = 0; c < channels; ++c)
                q[c] = std::uint8_t(v[c]);
        }
    return p;
}

const fx::Bytes& benchPng(int channels)
{
    // Both files are encoded on the first call, whichever is asked for, and kept until the program
    // ends, so callers may hold the reference. A channel count other than 3 selects the RGBA file.
    static const fx::Bytes rgb = fx::png(benchPicture(3));
    static const fx::Bytes rgba = fx::png(benchPicture(4));
    return channels == 3 ? rgb : rgba;
}

const fx::Bytes& benchJpeg()
{
    static const fx::Bytes jpeg = fx::jpeg(benchPicture(3), 90);
    return jpeg;
}

// A read cursor over bytes it does not own. The offset never passes size, which keeps the
// subtraction in benchPngRead from wrapping.
struct BenchPngSource {
    const unsigned char* data;
    size_t size, offset;
};

void benchPngRead(png_structp png, png_bytep out, png_size_t n)
{
    // The pointer given to png_set_read_fn comes back here. libpng expects exactly n bytes, so a
    // short source has to end in png_error, which does not return.
    auto* s = static_cast<BenchPngSource*>(png_get_io_ptr(png));
    if (n > s->size - s->offset)
        png_error(png, "short");
    std::memcpy(out, s->data + s->offset, n);
    s->offset += n;
}

// The floor: libpng from memory with the transforms the engine asks for.
void bareLibpngDecode(const fx::Bytes& file, bool premultiply)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    BenchPngSource src = {file.data(), file.size(), 0};
    png_set_read_fn(png, &src, benchPngRead);
    png_read_info(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    png_set_strip_16(png);
    png_set_interlace_handling(png);
    // Applies the transforms requested above to info. The row size must be read after this, or it
    // would describe the file's format and not the output's.
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // One block for the whole picture: 6144 bytes a row for 8-bit RGB at this width, 8192 for
    // RGBA.
    auto* pixels = static_cast<unsigned char*>(std::malloc(rowBytes * h));
    // png_read_image wants one pointer per row, so this table points into the single block.
    auto** rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = pixels + y * rowBytes;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    if (premultiply)
        for (size_t i = 0; i + 3 < rowBytes * h; i += 4) {
            // Adding one lets a shift replace a division by 255: alpha 255 multiplies by 256 and
            // keeps the colour, alpha 0 gives 0, and 200 at alpha 127 becomes 200 * 128 >> 8 =
            // 100. This needs four bytes a pixel with alpha last.
            const unsigned a = pixels[i + 3] + 1u;
            pixels[i] = static_cast<unsigned char>((pixels[i] * a) >> 8);
            pixels[i + 1] = static_cast<unsigned char>((pixels[i + 1] * a) >> 8);
            pixels[i + 2] = static_cast<unsigned char>((pixels[i + 2] * a) >> 8);
        }
    // Uses the first byte of the middle row, so that the decoded result counts as needed.
    benchmark::DoNotOptimize(pixels[rowBytes * h / 2]);
    std::free(rows);
    std::free(pixels);
}

void bareLibjpegDecode(const fx::Bytes& file)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The error handler has to be in place before jpeg_create_decompress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // jpeg_read_header sets the default output colour space, so the choice must come after it and
    // before decompression starts.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // The output dimensions are final once jpeg_start_decompress has run.
    const size_t rowBytes = size_t(cinfo.output_width) * cinfo.output_components;
    auto* pixels = static_cast<unsigned char*>(std::malloc(rowBytes * cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        // output_scanline is advanced by jpeg_read_scanlines, so it serves as both the row index
        // and the loop's end test.
        JSAMPROW row = pixels + rowBytes * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // Valid here because the loop has consumed all the scanlines. Finishing earlier would be an
    // error in libjpeg.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels[rowBytes]);
    std::free(pixels);
}

void imageDecode(benchmark::State& state, const fx::Bytes& file)
{
    // A static setting that matches the premultiply step in the RGBA floor. The RGB files have no
    // alpha for it to act on.
    e2d::Image::setPNGPremultipliedAlphaEnabled(true);
    for (auto _ : state) {
        auto* image = new e2d::Image();
        if (!image->initWithImageData(file.data(), static_cast<std::int64_t>(file.size())))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image->getData());
        // Gives up the reference that came with new, so images do not pile up over the iterations.
        image->release();
    }
}

void BM_BareLibpng_RGB(benchmark::State& state)
{
    // Called once before the loop so that building and encoding the picture is not timed. Inside
    // the loop the call just returns the stored file.
    benchPng(3);
    for (auto _ : state)
        bareLibpngDecode(benchPng(3), false);
}
void BM_Image_PNG_RGB(benchmark::State& state)
{
    imageDecode(state, benchPng(3));
}
void BM_BareLibpng_RGBA_Premultiplied(benchmark::State& state)
{
    benchPng(4);
    for (auto _ : state)
        bareLibpngDecode(benchPng(4), true);
}
void BM_Image_PNG_RGBA_Premultiplied(benchmark::State& state)
{
    imageDecode(state, benchPng(4));
}
void BM_BareLibjpeg_RGB(benchmark::State& state)
{
    benchJpeg();
    for (auto _ : state)
        bareLibjpegDecode(benchJpeg());
}
void BM_Image_JPEG_RGB(benchmark::State& state)
{
    imageDecode(state, benchJpeg());
}

} // namespace

// Benchmarks run in the order they are registered, so each floor is reported directly before the
// Image case it is compared with.
BENCHMARK(BM_BareLibpng_RGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image_PNG_RGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLibpng_RGBA_Premultiplied)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image_PNG_RGBA_Premultiplied)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLibjpeg_RGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Image_JPEG_RGB)->Unit(benchmark::kMillisecond);
