/*
 * Turns a TGA file held in memory into a TGAInfo with tightly packed pixels. tgaLoadBuffer
 * validates the header, then the pixel offset and the amount of data, and only then allocates;
 * after that it copies or expands the pixels, swaps channels and flips rows, in that order.
 * Failure shows in two ways: a null pointer when there is no input or no TGAInfo, otherwise an
 * object whose status names the reason. Callers therefore check both, and release the result
 * through destroyTGAImage.
 */
#include "renderer/images/TGALoader.h"

#include "base/Data.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "renderer/images/Image.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace e2d {

namespace {

constexpr std::int64_t kTgaHeaderSize = 18;

std::uint16_t tgaReadLittleEndian16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Exchanges bytes 0 and 2 of each pixel in place, turning the stored BGR order into RGB. Needs at
// least 3 bytes per pixel, since p[2] would otherwise reach into the next one.
void tgaSwapRedBlue(unsigned char* pixels, size_t pixelCount, int bytesPerPixel)
{
    for (size_t i = 0; i < pixelCount; ++i) {
        unsigned char* p = pixels + i * bytesPerPixel;
        const unsigned char t = p[0];
        p[0] = p[2];
        p[2] = t;
    }
}

void tgaFlipRows(unsigned char* pixels, size_t rowBytes, size_t rows)
{
    unsigned char* scratch = static_cast<unsigned char*>(std::malloc(rowBytes));
    if (!scratch)
        return;
    // Walks inwards from both ends, so an odd middle row stays put; the rows ? test keeps rows - 1
    // from wrapping when there are none.
    for (size_t top = 0, bottom = rows ? rows - 1 : 0; top < bottom; ++top, --bottom) {
        std::memcpy(scratch, pixels + top * rowBytes, rowBytes);
        std::memcpy(pixels + top * rowBytes, pixels + bottom * rowBytes, rowBytes);
        std::memcpy(pixels + bottom * rowBytes, scratch, rowBytes);
    }
    std::free(scratch);
}

// Run-length packets into out; stops quietly at the end of the input or when
// the image is full.
void tgaDecodeRle(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize, int bytesPerPixel)
{
    size_t pos = 0, written = 0;
    const size_t bpp = static_cast<size_t>(bytesPerPixel);
    while (written < outSize && pos < inSize) {
        const unsigned char header = in[pos++];
        // The low seven bits store the count minus one, so a packet covers 1 to 128 pixels: 0x83
        // is a run of 4.
        size_t count = (header & 0x7F) + 1u;
        // Clamps a packet that would pass the end of the image. outSize has to be a whole multiple
        // of bpp, otherwise count could drop to 0 and the loop would stop filling the output.
        if (count * bpp > outSize - written)
            count = (outSize - written) / bpp;
        // The top bit marks a run, one stored pixel repeated count times; without it, count
        // literal pixels follow.
        if (header & 0x80) {
            if (inSize - pos < bpp)
                break;
            for (size_t i = 0; i < count; ++i, written += bpp)
                std::memcpy(out + written, in + pos, bpp);
            pos += bpp;
        } else {
            const size_t bytes = count * bpp;
            // A literal packet that is cut short is dropped whole, so its pixels keep whatever out
            // held before.
            if (inSize - pos < bytes)
                break;
            std::memcpy(out + written, in + pos, bytes);
            written += bytes;
            pos += bytes;
        }
    }
}

} // namespace

TGAInfo* tgaLoadBuffer(const unsigned char* buffer, std::int64_t size)
{
    if (!buffer)
        return nullptr;
    auto* info = new (std::nothrow) TGAInfo();
    if (!info)
        return nullptr;
    if (size < kTgaHeaderSize) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    const unsigned idLength = buffer[0];
    const unsigned colorMapType = buffer[1];
    info->type = buffer[2];
    // The signed cast is harmless for accepted images, because sizes above 0x7FFF are refused
    // below using the unsigned values.
    info->width = static_cast<std::int16_t>(tgaReadLittleEndian16(buffer + 12));
    info->height = static_cast<std::int16_t>(tgaReadLittleEndian16(buffer + 14));
    info->pixelDepth = buffer[16];
    info->flipped = (buffer[17] & 0x20) ? 1 : 0;

    if (info->type == 1) {
        info->status = TGA_ERROR_INDEXED_COLOR;
        return info;
    }
    // Accepted are uncompressed true colour (2), uncompressed greyscale (3) and run-length true
    // colour (10).
    if (info->type != 2 && info->type != 3 && info->type != 10) {
        info->status = TGA_ERROR_COMPRESSED_FILE;
        return info;
    }
    // Only the depths the reader can use: anything else is refused before a
    // byte is allocated for it.
    const bool depthKnown = info->type == 3
                                ? info->pixelDepth == 8
                                : (info->pixelDepth == 16 || info->pixelDepth == 24 || info->pixelDepth == 32);
    if (!depthKnown) {
        log("TGA: refusing type %u at %u bits per pixel", info->type, info->pixelDepth);
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    const int bytesPerPixel = info->pixelDepth / 8;
    const std::int64_t width = tgaReadLittleEndian16(buffer + 12);
    const std::int64_t height = tgaReadLittleEndian16(buffer + 14);
    if (width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF || width * height > Image::getMaxPixelCount()) {
        log("TGA: refusing a header of %lld x %lld at %u bits", static_cast<long long>(width),
            static_cast<long long>(height), info->pixelDepth);
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    // The pixels follow the image ID and any colour map the header announces.
    std::int64_t offset = kTgaHeaderSize + idLength;
    if (colorMapType != 0) {
        const std::int64_t entries = tgaReadLittleEndian16(buffer + 5);
        // Entry size is rounded up to whole bytes: 15 bits take 2, so 256 such entries move the
        // offset by 512.
        const std::int64_t entryBytes = (buffer[7] + 7) / 8;
        offset += entries * entryBytes;
    }
    // Has to come before the subtraction below, where a negative difference would turn into a huge
    // size_t.
    if (offset > size) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    // With both sides at most 0x7FFF and 4 bytes per pixel, the product stays just under 2^32, so
    // it fits even a 32-bit size_t.
    const size_t pixelBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * bytesPerPixel;
    const size_t available = static_cast<size_t>(size - offset);
    if (info->type != 10 && available < pixelBytes) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    // A run packet (a header byte and one pixel) stands for at most 128
    // pixels, so the bytes present bound what a run-length image can fill
    // (the last packet may be cut short: what it lacks stays zero).
    if (info->type == 10 && width * height > (static_cast<std::int64_t>(available / (1u + bytesPerPixel)) + 1) * 128) {
        log("TGA: refusing %lld x %lld run-length pixels from %zu bytes", static_cast<long long>(width),
            static_cast<long long>(height), available);
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    // Zeroed memory matters for run-length input that ends early: the pixels it never reaches read
    // as zero.
    info->imageData = static_cast<unsigned char*>(std::calloc(pixelBytes, 1));
    if (!info->imageData) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    if (info->type == 10)
        tgaDecodeRle(buffer + offset, available, info->imageData, pixelBytes, bytesPerPixel);
    else
        std::memcpy(info->imageData, buffer + offset, pixelBytes);
    // 8-bit and 16-bit pixels keep their stored bytes.
    if (bytesPerPixel >= 3)
        tgaSwapRedBlue(info->imageData, static_cast<size_t>(width) * height, bytesPerPixel);
    // Bit 0x20 of the descriptor means the file stores its top row first, so after this step rows
    // run bottom to top either way. The flipped field stays set and records the file's order, not
    // that of imageData.
    if (info->flipped)
        tgaFlipRows(info->imageData, static_cast<size_t>(width) * bytesPerPixel, static_cast<size_t>(height));
    info->status = TGA_OK;
    return info;
}

TGAInfo* loadTGAFromFile(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files)
        return nullptr;
    Data data = files->getDataFromFile(path);
    if (data.isNull())
        return nullptr;
    // The pixels are copied into memory of their own, so the result does not depend on data, which
    // ends with this function.
    return tgaLoadBuffer(data.getBytes(), data.getSize());
}

void destroyTGAImage(TGAInfo* info)
{
    if (!info)
        return;
    // imageData comes from calloc and info from new, hence the two different releases. Anything
    // that replaces imageData must allocate it with the malloc family.
    std::free(info->imageData);
    delete info;
}

} // namespace e2d
