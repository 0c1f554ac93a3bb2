#pragma once
// What the program is started with on this platform, where a phone would
// give its screen: the size of the GL view, whether it is a window, and the
// colour the screen is cleared to until the scripts draw. Read from the
// resource root's "demo.conf" ("key = value" lines: clear_color r g b a in
// 0..1, width and height in pixels up to 8192; '#' starts a comment line).
// Unknown keys, missing or extra fields and values out of range are refused
// with the file name and line; a file that is no regular file or is larger
// than kMaxFileBytes is refused before it is read.

#include <string>

namespace e2d {

struct LaunchOptions {
    std::string title = "e2d-client";
    bool window = false;
    int width = 480;
    int height = 320;
    float clearColor[4] = {0.f, 0.f, 0.f, 1.f};

    static constexpr unsigned kMaxFileBytes = 64 * 1024;

    // Reads the settings file over these options; false and *error (with
    // the file name and line) on a missing file or a bad line. Nothing is
    // changed unless the whole file reads.
    bool loadFile(const std::string& path, std::string* error);

    // A whole decimal integer in [lowest, highest], nothing before or after
    // it; false and *why ("not a whole number", "must be at least …", "must
    // be at most …") otherwise. Used for every number the program is given.
    static bool parseInteger(const std::string& text, long long lowest, long long highest, long long* value,
                             std::string* why);
};

} // namespace e2d
