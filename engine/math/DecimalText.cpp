#include "math/DecimalText.h"

#include <cstdlib>
#include <cstring>

namespace e2d {
namespace utils {

double atof(const char* text)
{
    if (!text)
        return 0.0;
    char buffer[256];
    std::strncpy(buffer, text, sizeof(buffer) - 1);
    buffer[sizeof(buffer) - 1] = '\0';
    if (const char* dot = std::strchr(buffer, '.')) {
        const std::size_t at = static_cast<std::size_t>(dot - buffer);
        // at + 8 <= 255 keeps the cut inside the buffer.
        if (at <= 247)
            buffer[at + 8] = '\0';
    }
    return std::atof(buffer);
}

} // namespace utils
} // namespace e2d
