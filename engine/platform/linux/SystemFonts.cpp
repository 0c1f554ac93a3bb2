#include "platform/linux/SystemFonts.h"

#include "base/Log.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cctype>
#include <map>
#include <unordered_map>
#include <utility>

namespace e2d {

namespace systemfonts {

// Everything opened here stays open until exit: labels redraw with the same
// few fonts over and over, and reopening a face per label costs far more
// than keeping it.
struct State {
    FT_Library library = nullptr;
    bool libraryFailed = false;
    std::map<std::pair<std::string, int>, FT_Face> faces;
    // What each font name as a caller had it came to.
    struct NameRecord {
        SystemFonts::Match match;
        bool toldMissing = false; // its fallback has been logged
    };
    std::unordered_map<std::string, NameRecord> names;
    std::unordered_map<char32_t, SystemFonts::Match> glyphFallbacks;
    bool defaultLooked = false;
    SystemFonts::Match defaultMatch;

    ~State()
    {
        for (auto& entry : faces) {
            if (entry.second)
                FT_Done_Face(entry.second);
        }
        if (library)
            FT_Done_FreeType(library);
        // Hands back the configuration fontconfig loaded on first use, which
        // it would otherwise keep to the end and leak-checkers report.
        FcFini();
    }
};

State& state()
{
    static State instance;
    return instance;
}

// Names compare loosely: "DejaVu Sans", "DejaVuSans" and "dejavu-sans" are
// the same font to whoever typed them.
std::string looseName(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == ' ' || c == '-' || c == '_')
            continue;
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

bool patternNames(FcPattern* pattern, const char* object, const std::string& wanted)
{
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i) {
        if (looseName(reinterpret_cast<const char*>(value)) == wanted)
            return true;
    }
    return false;
}

SystemFonts::Match matchOf(FcPattern* font)
{
    SystemFonts::Match match;
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file)
        match.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch)
        match.faceIndex = index;
    return match;
}

// fontconfig's best font for a pattern; it always answers with something,
// so callers check that the answer is what they asked for.
FcPattern* bestFont(FcPattern* pattern)
{
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    return FcFontMatch(nullptr, pattern, &result);
}

const SystemFonts::Match& defaultFont()
{
    State& s = state();
    if (!s.defaultLooked) {
        s.defaultLooked = true;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        if (FcPattern* font = bestFont(pattern)) {
            s.defaultMatch = matchOf(font);
            FcPatternDestroy(font);
        }
        FcPatternDestroy(pattern);
        if (s.defaultMatch.file.empty())
            log("SystemFonts: no default sans font is installed");
    }
    return s.defaultMatch;
}

// Names of no font in particular: fontconfig's configuration says which
// installed font each stands for, so its answer is the one asked for. Keyed
// by the loose name; the value is the spelling fontconfig's rules know.
const char* genericFamily(const std::string& wanted)
{
    static const std::unordered_map<std::string, const char*> generic = {
        {"sans", "sans-serif"},     {"sansserif", "sans-serif"}, {"serif", "serif"},
        {"monospace", "monospace"}, {"mono", "monospace"},       {"cursive", "cursive"},
        {"fantasy", "fantasy"},     {"systemui", "system-ui"},   {"emoji", "emoji"},
        {"math", "math"},
    };
    const auto found = generic.find(wanted);
    return found == generic.end() ? nullptr : found->second;
}

// Text is drawn at any pixel size, which a font of fixed-size strikes only
// (a bitmap colour emoji font) cannot give.
bool drawsAtAnySize(FcPattern* font)
{
    FcBool scalable = FcFalse;
    FcBool outline = FcFalse;
    return FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable &&
           FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && outline;
}

SystemFonts::Match findNamed(const std::string& name)
{
    const std::string wanted = looseName(name);
    if (wanted.empty())
        return {};
    if (const char* family = genericFamily(wanted)) {
        SystemFonts::Match match;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        if (FcPattern* font = bestFont(pattern)) {
            // A font of fixed sizes only would draw nothing at the label's
            // size; the default sans stands in for it.
            match = drawsAtAnySize(font) ? matchOf(font) : defaultFont();
            match.named = !match.file.empty();
            FcPatternDestroy(font);
        }
        FcPatternDestroy(pattern);
        return match;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPattern* font = bestFont(pattern);
    FcPatternDestroy(pattern);
    SystemFonts::Match match;
    if (font) {
        if (patternNames(font, FC_FAMILY, wanted) || patternNames(font, FC_FULLNAME, wanted) ||
            patternNames(font, FC_POSTSCRIPT_NAME, wanted)) {
            match = matchOf(font);
            match.named = !match.file.empty();
        }
        FcPatternDestroy(font);
    }
    if (match.named)
        return match;

    // A face such as "DejaVuSans-Bold" is only known by its full or
    // PostScript name, which the family match above does not consider.
    FcPattern* any = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FULLNAME, FC_POSTSCRIPT_NAME, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, any, objects);
    if (fonts) {
        for (int i = 0; i < fonts->nfont && !match.named; ++i) {
            FcPattern* candidate = fonts->fonts[i];
            if (patternNames(candidate, FC_FULLNAME, wanted) || patternNames(candidate, FC_POSTSCRIPT_NAME, wanted)) {
                match = matchOf(candidate);
                match.named = !match.file.empty();
            }
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(any);
    return match;
}

} // namespace systemfonts

std::string SystemFonts::bareName(const std::string& fontName)
{
    std::string name = fontName;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

SystemFonts::Match SystemFonts::find(const std::string& fontName, bool given)
{
    systemfonts::State& s = systemfonts::state();
    auto record = s.names.find(fontName);
    if (record == s.names.end()) {
        Match match = systemfonts::findNamed(bareName(fontName));
        if (!match.named) {
            match = systemfonts::defaultFont();
            match.named = false;
        }
        record = s.names.emplace(fontName, systemfonts::State::NameRecord{match}).first;
    }
    systemfonts::State::NameRecord& name = record->second;
    if (!name.match.named && given && !bareName(fontName).empty() && !name.toldMissing) {
        name.toldMissing = true;
        log("SystemFonts: font \"%s\" is not installed; the default sans font draws it", fontName.c_str());
    }
    return name.match;
}

FT_LibraryRec_* SystemFonts::library()
{
    systemfonts::State& s = systemfonts::state();
    if (!s.library && !s.libraryFailed) {
        if (FT_Init_FreeType(&s.library) != 0) {
            s.library = nullptr;
            s.libraryFailed = true;
            log("SystemFonts: FreeType could not be started");
        }
    }
    return s.library;
}

FT_FaceRec_* SystemFonts::face(const Match& match)
{
    if (match.file.empty())
        return nullptr;
    systemfonts::State& s = systemfonts::state();
    const auto key = std::make_pair(match.file, match.faceIndex);
    auto found = s.faces.find(key);
    if (found != s.faces.end())
        return found->second;
    FT_Face opened = nullptr;
    FT_Library lib = library();
    if (lib && FT_New_Face(lib, match.file.c_str(), match.faceIndex, &opened) != 0) {
        log("SystemFonts: font file \"%s\" cannot be opened", match.file.c_str());
        opened = nullptr;
    }
    // A failure is remembered too, so a broken file is reported once.
    s.faces.emplace(key, opened);
    return opened;
}

FT_FaceRec_* SystemFonts::faceWithGlyph(char32_t codePoint)
{
    systemfonts::State& s = systemfonts::state();
    auto cached = s.glyphFallbacks.find(codePoint);
    if (cached == s.glyphFallbacks.end()) {
        Match match;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, static_cast<FcChar32>(codePoint));
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        if (FcPattern* font = systemfonts::bestFont(pattern)) {
            FcCharSet* has = nullptr;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) == FcResultMatch && has &&
                FcCharSetHasChar(has, static_cast<FcChar32>(codePoint)))
                match = systemfonts::matchOf(font);
            FcPatternDestroy(font);
        }
        FcCharSetDestroy(wanted);
        FcPatternDestroy(pattern);
        cached = s.glyphFallbacks.emplace(codePoint, match).first;
    }
    return face(cached->second);
}

} // namespace e2d
