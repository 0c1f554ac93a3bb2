#pragma once
// One entry for every image decoder family, shared by the libFuzzer programs
// and by the corpus replay in the normal test run.

#include <cstddef>
#include <cstdint>
#include <string>

enum class ImageFuzzFamily { Png, Jpeg, Tga, Pvr, Pkm, Dds, Ktx, Zip };

// The corpus folder name of a family: "image_png" and so on.
const char* imageFuzzFamilyName(ImageFuzzFamily family);

struct ImageFuzzOutcome {
    bool decoded = false;
    std::string problem; // empty unless a decoded image breaks an invariant
};

// Lowered: 1M pixels and 16 MiB inflated, so that fuzzing stays fast.
// Default: the engine's own limits, for the run under an allocation limit
// that shows a reader allocating for a size its bytes cannot fill.
enum class ImageFuzzLimits { Lowered, Default };

// Feeds the bytes to the decoders of the family (inputs of another format are
// skipped cheaply) and checks that a decoded image stays inside its buffers.
ImageFuzzOutcome runImageFuzzInput(ImageFuzzFamily family, const std::uint8_t* data, std::size_t size,
                                   ImageFuzzLimits limits = ImageFuzzLimits::Lowered);
