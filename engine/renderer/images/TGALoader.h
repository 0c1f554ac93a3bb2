#pragma once
// The TGA reader: true-colour (type 2), grey (type 3) and run-length
// true-colour (type 10) images; colour-mapped images are refused.

#include <cstdint>
#include <string>

namespace e2d {

enum {
    TGA_OK = 0,
    TGA_ERROR_READING_FILE = 2, // the pixel data is shorter than the header says
    TGA_ERROR_INDEXED_COLOR = 3,
    TGA_ERROR_MEMORY = 4,          // header unreadable or the pixels cannot be allocated
    TGA_ERROR_COMPRESSED_FILE = 5, // any other unsupported type
};

struct TGAInfo {
    int status = TGA_OK;
    unsigned char type = 0;
    unsigned char pixelDepth = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    unsigned char* imageData = nullptr; // malloc'ed, width x height x depth / 8
    int flipped = 0;
};

// Always returns a record (free it with destroyTGAImage); its status says
// whether imageData holds pixels. Null only for a null buffer. The header is
// judged before anything is allocated: a depth the type cannot have (type 2
// and 10: 16, 24 or 32 bits; type 3: 8 bits), more pixels than
// Image::getMaxPixelCount(), or a run-length image larger than its bytes
// could fill (128 pixels per packet, the last one possibly cut) is refused.
TGAInfo* tgaLoadBuffer(const unsigned char* buffer, std::int64_t size);
// Null when the file cannot be read.
TGAInfo* loadTGAFromFile(const std::string& path);
void destroyTGAImage(TGAInfo* info);

} // namespace e2d
