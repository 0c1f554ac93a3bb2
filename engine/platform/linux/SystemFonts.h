#pragma once
// The machine's installed fonts as the device text renderer sees them: a font
// name becomes a font file through fontconfig, and a font file becomes a
// FreeType face that stays open for the life of the process.
//
// A name is looked up by its bare file name: folders and the extension are
// dropped, so "fonts/Marker Felt.ttf" asks for "Marker Felt". It matches an
// installed font whose family, full name or PostScript name is that name
// (letter case, spaces, '-' and '_' ignored). A generic family ("sans",
// "sans-serif", "serif", "monospace" ...) is the font fontconfig picks for it.
// Anything else, the empty name included, gets the default sans font. The
// first miss of each name a caller gave is logged; a name no one gave (a
// stand-in a widget or label starts with) falls back without a word.
// Characters the chosen face has no glyph for are looked for in any installed
// font that has one.
// Main thread only: the caches here take no lock.

#include <string>

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace e2d {

class SystemFonts {
public:
    struct Match {
        std::string file;   // empty when nothing could be found at all
        int faceIndex = 0;  // face within a font collection file
        bool named = false; // false when the default font stands in
    };

    // "fonts/Marker Felt.ttf" -> "Marker Felt".
    static std::string bareName(const std::string& fontName);

    // The font that draws `fontName` (the name as the caller has it); given
    // is false for a stand-in name that no one chose.
    static Match find(const std::string& fontName, bool given = true);

    // An open face of the match; null when the file cannot be opened.
    static FT_FaceRec_* face(const Match& match);
    // An installed face that has a glyph for `codePoint`; null when none has.
    static FT_FaceRec_* faceWithGlyph(char32_t codePoint);

    static FT_LibraryRec_* library();
};

} // namespace e2d
