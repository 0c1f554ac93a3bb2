#pragma once
// Static services of the machine the game runs on: screen density, the
// accelerometer as an event source, keeping the screen awake, vibration, and
// drawing text with the system's own fonts into an RGBA bitmap (what
// system-font labels become textures through).
// Each platform defines every function here (see PORTING.md). On Linux
// (platform/linux/DeviceLinux.cpp) fonts come from fontconfig and are drawn
// with FreeType; there is no motion hardware, vibrator or screen saver to
// talk to, so those are stand-ins (see platform/linux/README.md).
// Main thread only.

#include "base/Data.h"

namespace e2d {

struct FontDefinition;

class Device {
public:
    // Density used when nothing else is known: a phone-class screen at scale 1.
    static constexpr int kDefaultDPI = 163;
    // Longest side of a text bitmap; larger requests are refused, as no GL
    // implementation we run on takes textures beyond it.
    static constexpr int kMaxTextBitmapSide = 16384;
    // Largest font size in pixels text is drawn at.
    static constexpr int kMaxTextFontSize = 2048;

    // Screen density in dots per inch, worked out once: the E2D_SCREEN_DPI
    // environment variable when it holds a whole number in 1..10000,
    // otherwise kDefaultDPI.
    static int getDPI();
    // The same worked out afresh, without touching the cached value.
    static int computeDPI();

    static void setAccelerometerEnabled(bool isEnabled);
    static void setAccelerometerInterval(float interval);

    // Nothing here can keep a screen awake; the wish is logged and kept.
    static void setKeepScreenOn(bool value);
    static bool isKeepScreenOn();
    // Nothing here vibrates; each request is logged and counted.
    static void vibrate(float duration);
    static int getVibrationCount();

    // Draws `text` into a width x height RGBA8888 bitmap (premultiplied,
    // rows top to bottom). `alignment` holds the vertical alignment in its
    // high nibble (1 top, 2 bottom, 3 centre) and the horizontal one in its
    // low nibble (1 left, 2 right, 3 centre). On failure the result is null
    // and the out parameters are left as they were.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, int alignment, int& width,
                                      int& height, bool& hasPremultipliedAlpha);
};

} // namespace e2d
