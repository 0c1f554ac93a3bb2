// The GPU-oriented containers: PVR v2 and v3, PKM, DDS and KTX. Every size,
// offset and level count from a header is checked against the buffer before
// use; formats the GPU does not take are decoded in software.
#include "renderer/images/Image.h"

#include "base/Log.h"
#include "renderer/images/ATITCDecoder.h"
#include "renderer/images/Etc1Decoder.h"
#include "renderer/images/PVRTCDecoder.h"
#include "renderer/images/S3TCDecoder.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace e2d {

// Consulted by the PVR v2 path alone. The v3 path takes premultiplied alpha from the flags word of
// its own header instead.
extern std::atomic<bool> g_imagePvrHasPremultipliedAlpha;

namespace {

using PF = Texture2D::PixelFormat;

// PVR v2 and v3 share this fixed size. In v3 a metadata block of variable length follows it, so
// pixel data starts at 52 plus the metadata size.
constexpr int kPvrHeaderSize = 52;
constexpr int kDdsHeaderSize = 128;
constexpr int kKtxHeaderSize = 64;

// Builds the value byte by byte, so the result does not depend on host byte order and p needs no
// alignment. Bytes 01 02 03 04 give 0x04030201. The caller must have checked that four bytes are
// present.
std::uint32_t compressedRead32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

std::uint64_t compressedRead64(const unsigned char* p)
{
    return std::uint64_t(compressedRead32(p)) | (std::uint64_t(compressedRead32(p + 4)) << 32);
}

// Subtracting one flips the lowest set bit and everything below it, so the AND is zero when a
// single bit was set: 8 & 7 is 0, while 12 & 11 is 8. Zero would pass that test too, hence the
// separate check that rejects it.
bool compressedIsPowerOfTwo(std::uint32_t v)
{
    return v && !(v & (v - 1));
}

// How a PVR level is laid out and whether it is decoded here.
enum class PvrKind { Plain, PVRTC2, PVRTC4, ETC1 };

// Pairs the pixel format the container names with the way its bytes are laid out. The format may
// later be swapped by getDevicePixelFormat, while kind keeps describing the stored data.
struct PvrFormat {
    PF format;
    PvrKind kind;
};

// Maps the low byte of the v2 flags word to a format. On an unknown code it returns false and
// leaves out untouched, so callers must not read it then.
bool pvr2Format(unsigned code, PvrFormat* out)
{
    switch (code) {
    case 0x1A:
        *out = {PF::BGRA8888, PvrKind::Plain};
        return true;
    case 0x12:
        *out = {PF::RGBA8888, PvrKind::Plain};
        return true;
    case 0x10:
        *out = {PF::RGBA4444, PvrKind::Plain};
        return true;
    case 0x11:
        *out = {PF::RGB5A1, PvrKind::Plain};
        return true;
    case 0x13:
        *out = {PF::RGB565, PvrKind::Plain};
        return true;
    case 0x15:
        *out = {PF::RGB888, PvrKind::Plain};
        return true;
    case 0x1B:
        *out = {PF::A8, PvrKind::Plain};
        return true;
    case 0x16:
        *out = {PF::I8, PvrKind::Plain};
        return true;
    case 0x17:
        *out = {PF::AI88, PvrKind::Plain};
        return true;
    case 0x18:
        *out = {PF::PVRTC2A, PvrKind::PVRTC2};
        return true;
    case 0x19:
        *out = {PF::PVRTC4A, PvrKind::PVRTC4};
        return true;
    default:
        return false;
    }
}

// Channel letters in the low four bytes, bits per channel in the high four.
constexpr std::uint64_t pvr3Channels(char c0, char c1, char c2, char c3, unsigned b0, unsigned b1, unsigned b2,
                                     unsigned b3)
{
    // Each letter goes through uint8_t first so that a negative char cannot sign-extend over the
    // other fields, and is widened before shifting so no bits are lost. An 8-bit alpha format, 'a'
    // with 8 bits, becomes 0x0000000800000061.
    return std::uint64_t(std::uint8_t(c0)) | (std::uint64_t(std::uint8_t(c1)) << 8) |
           (std::uint64_t(std::uint8_t(c2)) << 16) | (std::uint64_t(std::uint8_t(c3)) << 24) |
           (std::uint64_t(b0) << 32) | (std::uint64_t(b1) << 40) | (std::uint64_t(b2) << 48) |
           (std::uint64_t(b3) << 56);
}

constexpr std::uint64_t kPvr3BGRA8888 = pvr3Channels('b', 'g', 'r', 'a', 8, 8, 8, 8);

// Looks up the 64-bit v3 format field. BGRA8888 is turned away before the table search when the
// GPU lacks it, so it looks like any other unsupported code to the caller. As in the v2 lookup,
// out is written only on success.
bool pvr3Format(std::uint64_t code, bool bgraSupported, PvrFormat* out)
{
    struct Entry {
        std::uint64_t code;
        PvrFormat format;
    };
    // Small numbers name compressed formats and leave the upper 32 bits zero. Channel codes carry
    // bit counts up there, so the two kinds of key cannot collide in one table.
    static const Entry kTable[] = {
        {kPvr3BGRA8888, {PF::BGRA8888, PvrKind::Plain}},
        {pvr3Channels('r', 'g', 'b', 'a', 8, 8, 8, 8), {PF::RGBA8888, PvrKind::Plain}},
        {pvr3Channels('r', 'g', 'b', 'a', 4, 4, 4, 4), {PF::RGBA4444, PvrKind::Plain}},
        {pvr3Channels('r', 'g', 'b', 'a', 5, 5, 5, 1), {PF::RGB5A1, PvrKind::Plain}},
        {pvr3Channels('r', 'g', 'b', 0, 5, 6, 5, 0), {PF::RGB565, PvrKind::Plain}},
        {pvr3Channels('r', 'g', 'b', 0, 8, 8, 8, 0), {PF::RGB888, PvrKind::Plain}},
        {pvr3Channels('a', 0, 0, 0, 8, 0, 0, 0), {PF::A8, PvrKind::Plain}},
        {pvr3Channels('l', 0, 0, 0, 8, 0, 0, 0), {PF::I8, PvrKind::Plain}},
        {pvr3Channels('l', 'a', 0, 0, 8, 8, 0, 0), {PF::AI88, PvrKind::Plain}},
        {0, {PF::PVRTC2, PvrKind::PVRTC2}},
        {1, {PF::PVRTC2A, PvrKind::PVRTC2}},
        {2, {PF::PVRTC4, PvrKind::PVRTC4}},
        {3, {PF::PVRTC4A, PvrKind::PVRTC4}},
        {6, {PF::ETC, PvrKind::ETC1}},
    };
    if (code == kPvr3BGRA8888 && !bgraSupported)
        return false;
    for (const Entry& e : kTable)
        if (e.code == code) {
            *out = e.format;
            return true;
        }
    return false;
}

bool compressedIsKnownFormat(PF format)
{
    const auto& table = Texture2D::getPixelFormatInfoMap();
    return table.find(format) != table.end();
}

// Returns 0 for a format absent from the table. decodePvrLevels relies on that to refuse a plain
// format whose level sizes it could not compute.
int compressedBitsPerPixel(PF format)
{
    const auto& table = Texture2D::getPixelFormatInfoMap();
    auto it = table.find(format);
    return it == table.end() ? 0 : it->second.bpp;
}

// Owns malloc'd level buffers while a PVR is being decoded, so that any early return releases
// them. Clearing the vector hands ownership over, because the destructor then finds nothing to
// free.
struct FreeList {
    std::vector<unsigned char*> buffers;
    ~FreeList()
    {
        for (unsigned char* b : buffers)
            std::free(b);
    }
};

} // namespace

// Gives the format the pixels will have once loaded. The fallbacks must match what the software
// decoders write in decodePvrLevels: four bytes per pixel for PVRTC, three for ETC1. Formats not
// listed pass through unchanged, so callers still check that the result can be uploaded.
PF Image::getDevicePixelFormat(PF format)
{
    const GPUSupport gpu = getGPUSupport();
    switch (format) {
    case PF::PVRTC4:
    case PF::PVRTC4A:
    case PF::PVRTC2:
    case PF::PVRTC2A:
        return gpu.pvrtc ? format : PF::RGBA8888;
    case PF::ETC:
        return gpu.etc ? format : PF::RGB888;
    default:
        return format;
    }
}

// Tells the versions apart by the v2 tag at offset 44. The length test must come first, since the
// comparison reads bytes 44 to 47. Anything without the tag goes to the v3 reader, which rejects
// data lacking its own signature.
bool Image::initWithPVRData(const unsigned char* data, std::int64_t dataLen)
{
    if (dataLen >= kPvrHeaderSize && std::memcmp(data + 44, "PVR!", 4) == 0)
        return initWithPVRv2Data(data, dataLen);
    return initWithPVRv3Data(data, dataLen);
}

// Walks the levels of the PVR payload already copied into _data (_dataLen
// bytes) and either points the mipmaps into it or decodes each level.
bool Image::decodePvrLevels(const unsigned char* /*unused*/, std::int64_t levelLimit, int kindValue, bool isV3)
{
    // PvrKind is local to an unnamed namespace, so the member function receives it as an int and
    // converts it back here.
    const auto kind = static_cast<PvrKind>(kindValue);
    const GPUSupport gpu = getGPUSupport();
    // Must use the same GPU capabilities as getDevicePixelFormat. If the two disagreed,
    // _renderFormat would describe decoded pixels while the levels still held compressed blocks,
    // or the reverse.
    const bool decode =
        ((kind == PvrKind::PVRTC2 || kind == PvrKind::PVRTC4) && !gpu.pvrtc) || (kind == PvrKind::ETC1 && !gpu.etc);
    // This is the pixel size of the target format, which holds for plain data. When PVRTC or ETC1
    // is decoded, _renderFormat already names the output (RGBA8888 or RGB888), so the switch below
    // replaces the value with the stored bits per pixel.
    int blockW = 1, blockH = 1, bpp = compressedBitsPerPixel(_renderFormat);
    switch (kind) {
    case PvrKind::PVRTC2:
        blockW = 8;
        blockH = 4;
        bpp = 2;
        break;
    case PvrKind::PVRTC4:
        blockW = 4;
        blockH = 4;
        bpp = 4;
        break;
    // ETC1 stores 4 bits per pixel whatever it decodes to.
    case PvrKind::ETC1:
        blockW = 4;
        blockH = 4;
        bpp = 4;
        break;
    case PvrKind::Plain:
        break;
    }
    if (bpp <= 0) {
        log("Image: PVR \"%s\" has a format without a pixel size", _filePath.c_str());
        return false;
    }
    // A v3 header states its level count, passed in through _numberOfMipmaps, so it must be read
    // before the reset on the next line. For v2 the walk ends when the data runs out; one more
    // than the maximum is requested so that an excess level reaches the error inside the loop
    // instead of being dropped silently.
    const int wantedLevels = isV3 ? _numberOfMipmaps : MIPMAP_MAX + 1;
    _numberOfMipmaps = 0;
    FreeList decoded;
    std::int64_t offset = 0;
    std::int64_t width = _width, height = _height;
    while (offset < levelLimit && _numberOfMipmaps < wantedLevels) {
        // Guards the write into _mipmaps below, since a v2 payload may contain more bytes than the
        // allowed levels use.
        if (_numberOfMipmaps == MIPMAP_MAX) {
            log("Image: PVR \"%s\" has more than %d mipmap levels", _filePath.c_str(), MIPMAP_MAX);
            return false;
        }
        // Counts whole blocks and raises each direction to at least two. A 4 x 4 PVRTC4 level is
        // one block across, but is counted as 2 x 2 blocks of 8 bytes, or 32 bytes. Plain data has
        // 1 x 1 blocks, so its smallest levels are raised as well.
        std::int64_t across = width / blockW, down = height / blockH;
        if (across < 2)
            across = 2;
        if (down < 2)
            down = 2;
        std::int64_t levelSize = across * down * (std::int64_t(blockW) * blockH * bpp / 8);
        if (levelSize <= 0)
            break;
        // The last level may be shorter than the raised count suggests. A final 1 x 1 RGBA8888
        // level is computed as 2 * 2 * 4 = 16 bytes; if 4 remain, the size becomes 4, which still
        // covers the one pixel checked for below.
        if (levelSize > levelLimit - offset)
            levelSize = levelLimit - offset;
        const unsigned char* level = _data + offset;
        // The raised block count may overstate the smallest levels, so only
        // what an upload or a decode really reads must be present.
        std::uint64_t needed = 0;
        switch (kind) {
        case PvrKind::ETC1:
            needed = etc1EncodedDataSize(std::uint32_t(width), std::uint32_t(height));
            break;
        case PvrKind::PVRTC2:
            needed = pvrtcEncodedDataSize(int(width), int(height), true);
            break;
        case PvrKind::PVRTC4:
            needed = pvrtcEncodedDataSize(int(width), int(height), false);
            break;
        case PvrKind::Plain:
            needed = std::uint64_t(width) * std::uint64_t(height) * unsigned(bpp) / 8;
            break;
        }
        if (std::uint64_t(levelSize) < needed) {
            log("Image: PVR \"%s\" level %d is truncated", _filePath.c_str(), _numberOfMipmaps);
            return false;
        }
        if (decode) {
            const bool etc = kind == PvrKind::ETC1;
            // Computed in 64 bits. ETC1 yields three bytes per pixel and PVRTC four, so a 4 x 4
            // level takes 48 or 64 bytes.
            const std::int64_t outSize = width * height * (etc ? 3 : 4);
            auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(outSize)));
            if (!out)
                return false;
            // Registered before decoding starts, so a failed decode frees this buffer together
            // with those of earlier levels.
            decoded.buffers.push_back(out);
            const bool ok =
                etc ? etc1_decode_image(level, out, std::uint32_t(width), std::uint32_t(height), 3,
                                        std::uint32_t(width * 3)) == 0
                    : PVRTDecompressPVRTC(level, int(width), int(height), out, kind == PvrKind::PVRTC2 ? 1 : 0) != 0;
            if (!ok) {
                log("Image: PVR \"%s\" level %d does not decode", _filePath.c_str(), _numberOfMipmaps);
                return false;
            }
            _mipmaps[_numberOfMipmaps] = {out, static_cast<int>(outSize)};
        } else {
            // The mipmap points into the copied payload and owns nothing, so _data has to outlive
            // it.
            _mipmaps[_numberOfMipmaps] = {level, static_cast<int>(levelSize)};
        }
        // Advances by the stored size, not the decoded one, because offset tracks the compressed
        // input. The dimensions halve rounding down and stop at 1, so a width of 5 goes 5, 2, 1.
        offset += levelSize;
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++_numberOfMipmaps;
    }
    if (_numberOfMipmaps == 0) {
        log("Image: PVR \"%s\" holds no pixel data", _filePath.c_str());
        return false;
    }
    // The compressed copy is released only now, since each level was decoded from it. Clearing the
    // list keeps its destructor from freeing buffers that _mipmaps now refers to. Every level is a
    // separate allocation here, with _data equal to level 0 and _unpack set to mark the case;
    // _dataLen covers level 0 alone.
    if (decode) {
        std::free(_data);
        decoded.buffers.clear();
        _unpack = true;
        _data = const_cast<unsigned char*>(_mipmaps[0].address);
        _dataLen = _mipmaps[0].len;
    }
    return true;
}

// Validates the v2 header, copies everything after it into _data and leaves the level walk to
// decodePvrLevels. Size and format members must be set before that call, as the walk starts from
// them.
bool Image::initWithPVRv2Data(const unsigned char* data, std::int64_t dataLen)
{
    if (dataLen < kPvrHeaderSize || std::memcmp(data + 44, "PVR!", 4) != 0)
        return false;
    _hasPremultipliedAlpha = g_imagePvrHasPremultipliedAlpha.load();
    const std::uint32_t height = compressedRead32(data + 4);
    const std::uint32_t width = compressedRead32(data + 8);
    const unsigned formatCode = compressedRead32(data + 16) & 0xFF;
    const GPUSupport gpu = getGPUSupport();
    if (!gpu.npot && (!compressedIsPowerOfTwo(width) || !compressedIsPowerOfTwo(height))) {
        log("Image: PVR \"%s\" of %u x %u is not a power of two", _filePath.c_str(), width, height);
        return false;
    }
    PvrFormat format;
    if (!pvr2Format(formatCode, &format)) {
        log("Image: PVR \"%s\" has the unsupported format 0x%02x", _filePath.c_str(), formatCode);
        return false;
    }
    if (formatCode == 0x1A && !gpu.bgra8888) {
        log("Image: PVR \"%s\" is BGRA8888, which the GPU does not take", _filePath.c_str());
        return false;
    }
    const PF device = getDevicePixelFormat(format.format);
    if (!compressedIsKnownFormat(device)) {
        log("Image: PVR \"%s\" has a format the renderer cannot upload", _filePath.c_str());
        return false;
    }
    if (!acceptsSize(width, height, "PVR"))
        return false;
    _renderFormat = device;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    const std::int64_t payload = dataLen - kPvrHeaderSize;
    // The header's data size bounds the walk, capped at the bytes really present. With 1000
    // declared and 600 left after the header, 600 is used. If fewer are declared, the surplus is
    // copied but not treated as levels.
    std::int64_t levelLimit = compressedRead32(data + 20);
    if (levelLimit > payload)
        levelLimit = payload;
    if (payload <= 0) {
        log("Image: PVR \"%s\" has no pixel data", _filePath.c_str());
        return false;
    }
    _data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(payload)));
    if (!_data)
        return false;
    std::memcpy(_data, data + kPvrHeaderSize, static_cast<size_t>(payload));
    _dataLen = payload;
    return decodePvrLevels(nullptr, levelLimit, static_cast<int>(format.kind), false);
}

// Follows the v2 route, but takes the level count from the header and skips the metadata.
// Compressed formats are replaced by their decoded form when the GPU lacks support for them.
bool Image::initWithPVRv3Data(const unsigned char* data, std::int64_t dataLen)
{
    // Read as little-endian, this constant is the bytes 'P', 'V', 'R', 3 in file order.
    if (dataLen < kPvrHeaderSize || compressedRead32(data) != 0x03525650u)
        return false;
    const GPUSupport gpu = getGPUSupport();
    const std::uint64_t code = compressedRead64(data + 8);
    PvrFormat format;
    if (!pvr3Format(code, gpu.bgra8888, &format)) {
        log("Image: PVR3 \"%s\" has an unsupported pixel format", _filePath.c_str());
        return false;
    }
    const PF device = getDevicePixelFormat(format.format);
    if (!compressedIsKnownFormat(device) && format.kind != PvrKind::ETC1) {
        log("Image: PVR3 \"%s\" has a format the renderer cannot upload", _filePath.c_str());
        return false;
    }
    // After this check, ETC1 goes on only when it will be decoded to RGB888.
    if (format.kind == PvrKind::ETC1 && device == PF::ETC) {
        log("Image: PVR3 \"%s\" keeps ETC1 data the renderer cannot upload", _filePath.c_str());
        return false;
    }
    _hasPremultipliedAlpha = (compressedRead32(data + 4) & 2) != 0;
    const std::uint32_t height = compressedRead32(data + 24);
    const std::uint32_t width = compressedRead32(data + 28);
    const std::uint32_t mipmaps = compressedRead32(data + 44);
    const std::uint32_t metadata = compressedRead32(data + 48);
    // The upper bound keeps the later walk within _mipmaps, and zero is refused because the walk
    // would then produce no level.
    if (mipmaps == 0 || mipmaps > MIPMAP_MAX) {
        log("Image: PVR3 \"%s\" declares %u mipmap levels", _filePath.c_str(), mipmaps);
        return false;
    }
    // Equality is refused too, so at least one payload byte remains. In a 100-byte file, 48 bytes
    // follow the header and metadata may take at most 47. The comparison is made in 64 bits, so a
    // huge 32-bit value cannot wrap.
    if (metadata >= static_cast<std::uint64_t>(dataLen - kPvrHeaderSize)) {
        log("Image: PVR3 \"%s\" metadata runs past the end of the file", _filePath.c_str());
        return false;
    }
    if (!gpu.npot && (!compressedIsPowerOfTwo(width) || !compressedIsPowerOfTwo(height))) {
        log("Image: PVR3 \"%s\" of %u x %u is not a power of two", _filePath.c_str(), width, height);
        return false;
    }
    if (!acceptsSize(width, height, "PVR3"))
        return false;
    _renderFormat = device;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    const std::int64_t start = kPvrHeaderSize + static_cast<std::int64_t>(metadata);
    const std::int64_t payload = dataLen - start;
    _data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(payload)));
    if (!_data)
        return false;
    std::memcpy(_data, data + start, static_cast<size_t>(payload));
    _dataLen = payload;
    // Carries the declared count into decodePvrLevels, which reads it once and then recounts from
    // zero.
    _numberOfMipmaps = static_cast<int>(mipmaps);
    return decodePvrLevels(nullptr, payload, static_cast<int>(format.kind), true);
}

// Loads a single-level PKM by decoding it to tightly packed RGB888. It is refused when the GPU
// takes ETC1 itself, so this path serves as the software fallback. No mipmap entries are filled
// in; the image is described by _data, _width and _height.
bool Image::initWithETCData(const unsigned char* data, std::int64_t dataLen)
{
    if (dataLen < Etc1Decoder::PKM_HEADER_SIZE || !Etc1Decoder::isValidPkm(data)) {
        log("Image: \"%s\" has no valid PKM header", _filePath.c_str());
        return false;
    }
    const std::uint32_t width = Etc1Decoder::getPkmWidth(data);
    const std::uint32_t height = Etc1Decoder::getPkmHeight(data);
    if (width == 0 || height == 0) {
        log("Image: PKM \"%s\" has a zero size", _filePath.c_str());
        return false;
    }
    if (getGPUSupport().etc) {
        log("Image: PKM \"%s\" is not decoded when the GPU takes ETC1", _filePath.c_str());
        return false;
    }
    // Must precede the decode, which is given no input length and derives its reads from width and
    // height.
    if (static_cast<std::uint64_t>(dataLen - Etc1Decoder::PKM_HEADER_SIZE) < etc1EncodedDataSize(width, height)) {
        log("Image: PKM \"%s\" is truncated", _filePath.c_str());
        return false;
    }
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _renderFormat = PF::RGB888;
    // The cast on the first factor makes the whole product 64-bit.
    _dataLen = static_cast<std::int64_t>(width) * 3 * height;
    _data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(_dataLen)));
    if (!_data)
        return false;
    if (etc1_decode_image(data + Etc1Decoder::PKM_HEADER_SIZE, _data, width, height, 3, width * 3) != 0)
        return false;
    return true;
}

// Shared last step for DDS and KTX: copy the blocks for the GPU, or decode every level to
// RGBA8888. Either way one allocation in _data holds all levels and _mipmaps points into it. Needs
// at least one level, in ascending offset order and already bounds-checked against base. Entries
// are appended at _numberOfMipmaps, which neither caller resets, so it must be zero on entry.
template <class Decode>
bool Image::takeBlockLevels(const unsigned char* base, const BlockLevel* levels, std::size_t count, bool gpuTakesFormat,
                            Texture2D::PixelFormat compressed, Decode decode)
{
    if (gpuTakesFormat) {
        const std::int64_t first = levels[0].offset;
        // Spans from the first level to the end of the last, including any gaps. For an 8 x 8
        // ATC_RGB KTX with two levels and no key/value data, the levels lie at 68 (32 bytes) and
        // 104 (8 bytes). That copies 44 bytes and puts the second mipmap at 36, past the size
        // field between them.
        const std::int64_t bytes = levels[count - 1].offset + levels[count - 1].size - first;
        _renderFormat = compressed;
        _dataLen = bytes;
        _data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
        if (!_data)
            return false;
        std::memcpy(_data, base + first, static_cast<size_t>(bytes));
        for (std::size_t i = 0; i < count; ++i)
            _mipmaps[_numberOfMipmaps++] = {_data + (levels[i].offset - first), static_cast<int>(levels[i].size)};
        return true;
    }
    // Sums the decoded sizes first so that one block can hold every level. Growing it later could
    // move it and invalidate mipmap pointers already stored.
    std::int64_t decodedTotal = 0;
    for (std::size_t i = 0; i < count; ++i)
        decodedTotal += levels[i].w * levels[i].h * 4;
    _renderFormat = Texture2D::PixelFormat::RGBA8888;
    _dataLen = decodedTotal;
    // Zero-filled, so any pixel the decoder does not write has a defined value.
    _data = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(decodedTotal), 1));
    if (!_data)
        return false;
    std::int64_t decodedOffset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const BlockLevel& l = levels[i];
        decode(base + l.offset, _data + decodedOffset, static_cast<int>(l.w), static_cast<int>(l.h));
        _mipmaps[_numberOfMipmaps++] = {_data + decodedOffset, static_cast<int>(l.w * l.h * 4)};
        decodedOffset += l.w * l.h * 4;
    }
    return true;
}

// Reads the DDS header, picks the DXT variant from the four-character code at offset 84 and lists
// the levels, which follow each other without gaps. takeBlockLevels then copies or decodes them.
bool Image::initWithS3TCData(const unsigned char* data, std::int64_t dataLen)
{
    if (dataLen < kDdsHeaderSize) {
        log("Image: DDS \"%s\" is shorter than its header", _filePath.c_str());
        return false;
    }
    const std::uint32_t height = compressedRead32(data + 12);
    const std::uint32_t width = compressedRead32(data + 16);
    std::uint32_t levels = compressedRead32(data + 28);
    // Headers without mipmaps may state 0 levels; the base image still counts as one.
    if (levels < 2)
        levels = 1;
    S3TCDecodeFlag mode;
    PF compressed;
    if (std::memcmp(data + 84, "DXT1", 4) == 0) {
        mode = S3TCDecodeFlag::DXT1;
        compressed = PF::S3TC_DXT1;
    } else if (std::memcmp(data + 84, "DXT3", 4) == 0) {
        mode = S3TCDecodeFlag::DXT3;
        compressed = PF::S3TC_DXT3;
    } else if (std::memcmp(data + 84, "DXT5", 4) == 0) {
        mode = S3TCDecodeFlag::DXT5;
        compressed = PF::S3TC_DXT5;
    } else {
        log("Image: DDS \"%s\" is not DXT1, DXT3 or DXT5", _filePath.c_str());
        return false;
    }
    if (levels > MIPMAP_MAX) {
        log("Image: DDS \"%s\" declares %u mipmap levels", _filePath.c_str(), levels);
        return false;
    }
    if (!acceptsSize(width, height, "DDS"))
        return false;
    // A 4 x 4 block takes 8 bytes in DXT1 and 16 in DXT3 and DXT5, which store alpha in the extra
    // half.
    const std::int64_t blockBytes = mode == S3TCDecodeFlag::DXT1 ? 8 : 16;
    const std::int64_t payload = dataLen - kDdsHeaderSize;
    const unsigned char* pixels = data + kDdsHeaderSize;

    // Levels: offset from the first pixel byte, bytes, size in pixels.
    std::vector<BlockLevel> walk;
    std::int64_t w = width, h = height, offset = 0;
    // Stops early once both dimensions have shifted down to zero, whatever count was declared. An
    // 8 x 2 image gives 8 x 2, 4 x 1, 2 x 1 and 1 x 1, then ends.
    for (std::uint32_t i = 0; i < levels && (w || h); ++i) {
        const std::int64_t lw = w ? w : 1, lh = h ? h : 1;
        // Partial blocks are stored whole, hence the rounding up. A 10 x 6 DXT1 level takes 3 * 2
        // * 8 = 48 bytes.
        const std::int64_t size = ((lw + 3) / 4) * ((lh + 3) / 4) * blockBytes;
        // Comparing with what is left keeps offset from passing payload, so the subtraction cannot
        // go negative on the next round.
        if (size > payload - offset) {
            log("Image: DDS \"%s\" level %u runs past the end of the file", _filePath.c_str(), i);
            return false;
        }
        walk.push_back({offset, size, lw, lh});
        offset += size;
        w >>= 1;
        h >>= 1;
    }
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    return takeBlockLevels(
        pixels, walk.data(), walk.size(), getGPUSupport().s3tc, compressed,
        [mode](const unsigned char* in, unsigned char* out, int lw, int lh) { s3tc_decode(in, out, lw, lh, mode); });
}

// Reads a KTX file holding one of three ATC formats. Unlike in the DDS reader, level offsets count
// from the start of the file, so the whole buffer is passed to takeBlockLevels as base.
bool Image::initWithATITCData(const unsigned char* data, std::int64_t dataLen)
{
    static const unsigned char kKtxIdentifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    // The endianness field reads as 0x04030201 when the file was written little-endian. Other
    // files are refused because the fields below are read in that order without swapping.
    if (dataLen < kKtxHeaderSize || std::memcmp(data, kKtxIdentifier, 12) != 0 ||
        compressedRead32(data + 12) != 0x04030201u) {
        log("Image: \"%s\" has no little-endian KTX header", _filePath.c_str());
        return false;
    }
    const std::uint32_t internalFormat = compressedRead32(data + 28);
    const std::uint32_t width = compressedRead32(data + 36);
    const std::uint32_t height = compressedRead32(data + 40);
    std::uint32_t levels = compressedRead32(data + 56);
    const std::uint32_t keyValueBytes = compressedRead32(data + 60);
    // KTX uses 0 to ask the loader to generate mipmaps; here just the base level is loaded.
    if (levels == 0)
        levels = 1;
    ATITCDecodeFlag mode;
    PF compressed;
    std::int64_t blockBytes;
    switch (internalFormat) {
    case 0x87EE:
        mode = ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA;
        compressed = PF::ATC_INTERPOLATED_ALPHA;
        blockBytes = 16;
        break;
    case 0x8C93:
        mode = ATITCDecodeFlag::ATC_EXPLICIT_ALPHA;
        compressed = PF::ATC_EXPLICIT_ALPHA;
        blockBytes = 16;
        break;
    case 0x8C92:
        mode = ATITCDecodeFlag::ATC_RGB;
        compressed = PF::ATC_RGB;
        blockBytes = 8;
        break;
    default:
        log("Image: KTX \"%s\" has the unsupported internal format 0x%x", _filePath.c_str(), internalFormat);
        return false;
    }
    if (levels > MIPMAP_MAX) {
        log("Image: KTX \"%s\" declares %u mipmap levels", _filePath.c_str(), levels);
        return false;
    }
    if (!acceptsSize(width, height, "KTX"))
        return false;
    std::vector<BlockLevel> walk;
    // Key/value data sits between the header and the first level. The sum is 64-bit, so a large
    // declared length ends up beyond the buffer and fails the bounds check instead of wrapping.
    std::int64_t offset = kKtxHeaderSize + static_cast<std::int64_t>(keyValueBytes);
    std::int64_t w = width, h = height;
    for (std::uint32_t i = 0; i < levels; ++i) {
        const std::int64_t lw = w ? w : 1, lh = h ? h : 1;
        // The size comes from the dimensions, and the stored size field is skipped without being
        // read. The check below first makes sure that field fits, which keeps the remaining length
        // used in its second half from being negative.
        const std::int64_t size = blockBytes * ((lw + 3) / 4) * ((lh + 3) / 4);
        // Each level is preceded by its 4-byte size field.
        if (offset > dataLen - 4 || size > dataLen - offset - 4) {
            log("Image: KTX \"%s\" level %u runs past the end of the file", _filePath.c_str(), i);
            return false;
        }
        walk.push_back({offset + 4, size, lw, lh});
        offset += size + 4;
        // Dimensions stay at 1, so the loop runs for the full declared count, unlike the DDS walk.
        // Surplus 1 x 1 levels must therefore be present in the file too.
        w = lw > 1 ? lw / 2 : 1;
        h = lh > 1 ? lh / 2 : 1;
    }
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    return takeBlockLevels(
        data, walk.data(), walk.size(), getGPUSupport().atitc, compressed,
        [mode](const unsigned char* in, unsigned char* out, int lw, int lh) { atitc_decode(in, out, lw, lh, mode); });
}

} // namespace e2d
