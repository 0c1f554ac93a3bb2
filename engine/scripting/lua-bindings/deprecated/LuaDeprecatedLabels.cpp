// "cc.LabelBMFont" and "cc.LabelTTF": the older text nodes for older
// scripts. Argument counts exclude argument 1 (the label, or the class table
// for new, create and createWithFontDefinition). A wrong count raises the
// count message with the smallest count the function takes; a value that
// does not convert ends the call with no effect and no result, except in
// create (the count message) and setBlendFunc (its "invalid arguments"
// message). Trailing optional arguments select the longer forms in turn.

#include "2d/sprites/Sprite.h"
#include "2d/text/LabelBMFont.h"
#include "2d/text/LabelTTF.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/conversions/LuaRendererConversions.h"
#include "scripting/lua-bindings/deprecated/LuaDeprecatedSupport.h"
#include "scripting/lua-bindings/registries/LuaTypeMaps.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <string>

namespace e2d::deprecated {

namespace {

using manual::argumentCount;
using manual::countError;

// The formats differ by kind of call: this one is the default of expectCount, the next serves the
// two create functions, and the last serves createWithFontDefinition.
constexpr const char* kLabelCount = manual::kCountF2;
constexpr const char* kCreateCount = manual::kCountF5;
constexpr const char* kDefinitionCount = manual::kCountF4;

// Argument 1 as a label of the class; a script error otherwise.
template <typename T> T* labelSelf(lua_State* L, const char* type, const char* name)
{
    // Callers use the result without a null test, relying on manual::self to raise the error
    // itself.
    return manual::self<T>(L, type, name);
}

// The count lies in [least, most]; otherwise the count message naming the
// least.
void expectCount(lua_State* L, const char* name, int least, int most, const char* format = kLabelCount)
{
    // The count leaves out argument 1, so for a range of 1 to 2 the call label:setFntFile(a, b, c)
    // has 3 given and the message names 1. Functions with a fixed count pass the same number
    // twice.
    const int given = argumentCount(L);
    if (given < least || given > most) {
        countError(L, format, name, given, least);
    }
}

bool readFloat(lua_State* L, int index, float* out)
{
    double value = 0;
    // The output is written just on success, so a caller's default survives a failed read. The
    // detour through a double is needed because readLuaNumber writes one.
    if (!readLuaNumber(L, index, &value)) {
        return false;
    }
    *out = static_cast<float>(value);
    return true;
}

void pushText(lua_State* L, const std::string& text)
{
    // The explicit size keeps zero bytes inside the text.
    lua_pushlstring(L, text.data(), text.size());
}

// The type name decides what the script sees, so the same helper serves both label classes and the
// sprite returned by getLetter.
int pushLabel(lua_State* L, Ref* label, const char* type)
{
    manual::pushObject(L, label, type);
    return 1;
}

// The parts of a bitmap-font label's longer forms: text, font file,
// [width], [alignment], [image offset].
struct BMFontForm {
    // The text and the font file are required. The initial values of the later members are the
    // defaults that apply when a call stops early.
    std::string text;
    std::string fntFile;
    float width = 0;
    // Held as an integer because readLuaInt32 writes one; callers cast it to TextHAlignment when
    // they pass it on.
    std::int32_t alignment = 0;
    Vec2 offset = Vec2::ZERO;
};

// Fills the form from argument 2 on and stops at the first value that does not convert. Earlier
// members may already be filled by then, so a caller must drop the form when this returns false.
bool readBMFontForm(lua_State* L, BMFontForm* form)
{
    const int given = argumentCount(L);
    bool ok = readLuaStdString(L, 2, &form->text) && readLuaStdString(L, 3, &form->fntFile);
    // The stack index is one more than the count, as argument 1 is not counted. With 4 given,
    // arguments 2 to 5 are read and the offset stays at zero.
    if (ok && given >= 3) {
        ok = readFloat(L, 4, &form->width);
    }
    if (ok && given >= 4) {
        ok = readLuaInt32(L, 5, &form->alignment);
    }
    if (ok && given >= 5) {
        ok = readLuaVec2(L, 6, &form->offset);
    }
    return ok;
}

// "cc.LabelBMFont".

constexpr const char* kBMFont = "cc.LabelBMFont";

int bmfontNew(lua_State* L)
{
    // Takes no arguments and makes the same label as create() without arguments.
    expectCount(L, "cc.LabelBMFont:new", 0, 0);
    return pushLabel(L, LabelBMFont::create(), kBMFont);
}

int bmfontCreate(lua_State* L)
{
    const char* name = "cc.LabelBMFont:create";
    const int given = argumentCount(L);
    // The empty form is handled first because the reader below needs at least the text and the
    // font file.
    if (given == 0) {
        return pushLabel(L, LabelBMFont::create(), kBMFont);
    }
    BMFontForm form;
    // The count is tested before the reader runs, so the form is read for 2 to 5 arguments only. A
    // single argument is refused, since a text without a font file matches no form.
    if (given < 2 || given > 5 || !readBMFontForm(L, &form)) {
        // Names 0 as the least count because the call without arguments is valid too.
        return countError(L, kCreateCount, name, given, 0);
    }
    return pushLabel(L,
                     LabelBMFont::create(form.text, form.fntFile, form.width,
                                         static_cast<TextHAlignment>(form.alignment), form.offset),
                     kBMFont);
}

int bmfontInitWithString(lua_State* L)
{
    const char* name = "cc.LabelBMFont:initWithString";
    auto* self = labelSelf<LabelBMFont>(L, kBMFont, name);
    expectCount(L, name, 2, 5);
    BMFontForm form;
    // Returning no result lets a script tell a failed conversion (nil) from an initialisation that
    // the label itself reports as false.
    if (!readBMFontForm(L, &form)) {
        return 0;
    }
    // Members that the script left out go in with the defaults of BMFontForm, so one engine call
    // serves the forms with 2 to 5 arguments.
    lua_pushboolean(L, self->initWithString(form.text, form.fntFile, form.width,
                                            static_cast<TextHAlignment>(form.alignment), form.offset));
    return 1;
}

int bmfontSetString(lua_State* L)
{
    const char* name = "cc.LabelBMFont:setString";
    auto* self = labelSelf<LabelBMFont>(L, kBMFont, name);
    expectCount(L, name, 1, 1);
    std::string text;
    // The setter runs only after a successful read, so a bad value leaves the label's text as it
    // was.
    if (readLuaStdString(L, 2, &text)) {
        self->setString(text);
    }
    return 0;
}

int bmfontGetString(lua_State* L)
{
    const char* name = "cc.LabelBMFont:getString";
    auto* self = labelSelf<LabelBMFont>(L, kBMFont, name);
    expectCount(L, name, 0, 0);
    pushText(L, self->getString());
    return 1;
}

int bmfontSetFntFile(lua_State* L)
{
    const char* name = "cc.LabelBMFont:setFntFile";
    auto* self = labelSelf<LabelBMFont>(L, kBMFont, name);
    expectCount(L, name, 1, 2);
    std::string file;
    Vec2 offset = Vec2::ZERO;
    // The offset is read only when it was given; otherwise zero is used. Both values are converted
    // before the setter runs, so a bad offset also keeps the font file from changing.
    if (!readLuaStdString(L, 2, &file) || (argumentCount(L) == 2 && !readLuaVec2(L, 3, &offset))) {
        return 0;
    }
    self->setFntFile(file, offset);
    return 0;
}

int bmfontGetFntFile(lua_State* L)
{
    const char* name = "cc.LabelBMFont:getFntFile";
    auto* self = labelSelf<LabelBMFont>(L, kBMFont, name);
    expectCount(L, name, 0, 0);
    pushText(L, self->getFntFile());
    return 1;
}

int bmfontSetAlignment(lua_State* L)
{
    const char* name = "cc.LabelBMFont:setAlignment";
    auto* self = labelSelf<LabelBMFont>(L, kBMFont, name);
    expectCount(L, name, 1, 1);
    std::int32_t alignment = 0;
    // Alignments travel as plain integers between the script and the engine's enum.
    if (readLuaInt32(L, 2, &alignment)) {
        self->setAlignment(static_cast<TextHAlignment>(alignment));
    }
    return 0;
}

int bmfontSetWidth(lua_State* L)
{
    const char* name = "cc.LabelBMFont:setWidth";
    auto* self = labelSelf<LabelBMFont>(L, kBMFont, name);
    expectCount(L, name, 1, 1);
    float width = 0;
    // A failed read skips the setter, so the initial 0 never reaches the label.
    if (readFloat(L, 2, &width)) {
        self->setWidth(width);
    }
    return 0;
}

int bmfontSetLineBreakWithoutSpace(lua_State* L)
{
    const char* name = "cc.LabelBMFont:setLineBreakWithoutSpace";
    auto* self = labelSelf<LabelBMFont>(L, kBMFont, name);
    expectCount(L, name, 1, 1);
    bool flag = false;
    // The flag goes through the boolean reader, and when that refuses the value the label keeps
    // its setting.
    if (readLuaBoolean(L, 2, &flag)) {
        self->setLineBreakWithoutSpace(flag);
    }
    return 0;
}

int bmfontSetOpacityModifyRGB(lua_State* L)
{
    const char* name = "cc.LabelBMFont:setOpacityModifyRGB";
    auto* self = labelSelf<LabelBMFont>(L, kBMFont, name);
    expectCount(L, name, 1, 1);
    bool flag = false;
    if (readLuaBoolean(L, 2, &flag)) {
        self->setOpacityModifyRGB(flag);
    }
    return 0;
}

int bmfontIsOpacityModifyRGB(lua_State* L)
{
    const char* name = "cc.LabelBMFont:isOpacityModifyRGB";
    auto* self = labelSelf<LabelBMFont>(L, kBMFont, name);
    expectCount(L, name, 0, 0);
    // Reads back the state that setOpacityModifyRGB changes.
    lua_pushboolean(L, self->isOpacityModifyRGB());
    return 1;
}

int bmfontGetLetter(lua_State* L)
{
    const char* name = "cc.LabelBMFont:getLetter";
    auto* self = labelSelf<LabelBMFont>(L, kBMFont, name);
    expectCount(L, name, 1, 1);
    std::int32_t index = 0;
    // The index is passed on as given, without a shift from Lua's 1-based counting.
    if (!readLuaInt32(L, 2, &index)) {
        return 0;
    }
    // The result is a sprite and not a label, hence the different type name.
    return pushLabel(L, self->getLetter(index), "cc.Sprite");
}

int bmfontSetBlendFunc(lua_State* L)
{
    const char* name = "cc.LabelBMFont:setBlendFunc";
    auto* self = labelSelf<LabelBMFont>(L, kBMFont, name);
    expectCount(L, name, 1, 1);
    BlendFunc blend;
    if (!readLuaBlendFunc(L, 2, &blend)) {
        // Differs from the other setters, which ignore a bad value silently: a blend function that
        // does not convert is reported with the binding's own name.
        return manual::argumentsError(L, "lua_e2d_LabelBMFont_setBlendFunc");
    }
    self->setBlendFunc(blend);
    return 0;
}

int bmfontGetBlendFunc(lua_State* L)
{
    const char* name = "cc.LabelBMFont:getBlendFunc";
    auto* self = labelSelf<LabelBMFont>(L, kBMFont, name);
    expectCount(L, name, 0, 0);
    // Uses the push helper that pairs with the reader in setBlendFunc.
    pushLuaBlendFunc(L, self->getBlendFunc());
    return 1;
}

// "cc.LabelTTF".

constexpr const char* kTTF = "cc.LabelTTF";

// The parts of a system-font label's longer forms: text, font name, size,
// [dimensions], [horizontal alignment], [vertical alignment].
struct TTFForm {
    std::string text;
    std::string fontName;
    // The size is required along with the text and the font name, so the shortest form has three
    // values; the members after it are optional.
    float fontSize = 0;
    Size dimensions = Size::ZERO;
    // ttfCreate replaces this 0 with CENTER before reading, while initWithString keeps it. The two
    // therefore differ when the script names no alignment.
    std::int32_t hAlignment = 0;
    std::int32_t vAlignment = 0;
};

// Works like readBMFontForm with three required values. With 5 given, arguments 2 to 6 are read
// and the vertical alignment keeps its default.
bool readTTFForm(lua_State* L, TTFForm* form)
{
    const int given = argumentCount(L);
    bool ok = readLuaStdString(L, 2, &form->text) && readLuaStdString(L, 3, &form->fontName) &&
              readFloat(L, 4, &form->fontSize);
    // The optional values are positional: a script that wants an alignment has to give the
    // dimensions too.
    if (ok && given >= 4) {
        ok = readLuaSize(L, 5, &form->dimensions);
    }
    if (ok && given >= 5) {
        ok = readLuaInt32(L, 6, &form->hAlignment);
    }
    if (ok && given >= 6) {
        ok = readLuaInt32(L, 7, &form->vAlignment);
    }
    return ok;
}

int ttfNew(lua_State* L)
{
    // Gives the same label as create() without arguments.
    expectCount(L, "cc.LabelTTF:new", 0, 0);
    return pushLabel(L, LabelTTF::create(), kTTF);
}

int ttfCreate(lua_State* L)
{
    const char* name = "cc.LabelTTF:create";
    const int given = argumentCount(L);
    if (given == 0) {
        return pushLabel(L, LabelTTF::create(), kTTF);
    }
    TTFForm form;
    // Must come before the read so that an alignment from the script can overwrite it. A call with
    // 3 or 4 arguments ends up centred horizontally.
    form.hAlignment = static_cast<std::int32_t>(TextHAlignment::CENTER);
    // Counts of 1 and 2 are refused because text, font name and size are needed together. The
    // range test comes first and guards the reader.
    if (given < 3 || given > 6 || !readTTFForm(L, &form)) {
        return countError(L, kCreateCount, name, given, 0);
    }
    return pushLabel(L,
                     LabelTTF::create(form.text, form.fontName, form.fontSize, form.dimensions,
                                      static_cast<TextHAlignment>(form.hAlignment),
                                      static_cast<TextVAlignment>(form.vAlignment)),
                     kTTF);
}

int ttfCreateWithFontDefinition(lua_State* L)
{
    // A class function: argument 1 is the class table, so there is no label to fetch, and the
    // count message has its own format.
    expectCount(L, "cc.LabelTTF:createWithFontDefinition", 2, 2, kDefinitionCount);
    std::string text;
    FontDefinition definition;
    // Both values must convert before a label is made, so a bad definition creates nothing.
    if (!readLuaStdString(L, 2, &text) || !readLuaFontDefinition(L, 3, &definition)) {
        return 0;
    }
    return pushLabel(L, LabelTTF::createWithFontDefinition(text, definition), kTTF);
}

int ttfInitWithString(lua_State* L)
{
    const char* name = "cc.LabelTTF:initWithString";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 3, 6);
    TTFForm form;
    // The form starts from its own defaults here, so without an alignment argument the integer 0
    // is passed, not CENTER.
    if (!readTTFForm(L, &form)) {
        return 0;
    }
    // The pushed result is the label's own report of success; a failed conversion has already
    // returned without any result.
    lua_pushboolean(L, self->initWithString(form.text, form.fontName, form.fontSize, form.dimensions,
                                            static_cast<TextHAlignment>(form.hAlignment),
                                            static_cast<TextVAlignment>(form.vAlignment)));
    return 1;
}

int ttfInitWithStringAndTextDefinition(lua_State* L)
{
    const char* name = "cc.LabelTTF:initWithStringAndTextDefinition";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 2, 2);
    std::string text;
    FontDefinition definition;
    // Argument 2 is the text and argument 3 the definition, the same order as in
    // createWithFontDefinition. The label is untouched if either fails.
    if (!readLuaStdString(L, 2, &text) || !readLuaFontDefinition(L, 3, &definition)) {
        return 0;
    }
    lua_pushboolean(L, self->initWithStringAndTextDefinition(text, definition));
    return 1;
}

int ttfSetString(lua_State* L)
{
    const char* name = "cc.LabelTTF:setString";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 1, 1);
    std::string text;
    if (readLuaStdString(L, 2, &text)) {
        self->setString(text);
    }
    return 0;
}

int ttfGetString(lua_State* L)
{
    const char* name = "cc.LabelTTF:getString";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 0, 0);
    pushText(L, self->getString());
    return 1;
}

int ttfSetFontName(lua_State* L)
{
    const char* name = "cc.LabelTTF:setFontName";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 1, 1);
    std::string font;
    // The name is handed over only when it converted, so a bad value keeps the current font.
    if (readLuaStdString(L, 2, &font)) {
        self->setFontName(font);
    }
    return 0;
}

int ttfGetFontName(lua_State* L)
{
    const char* name = "cc.LabelTTF:getFontName";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 0, 0);
    pushText(L, self->getFontName());
    return 1;
}

int ttfSetFontSize(lua_State* L)
{
    const char* name = "cc.LabelTTF:setFontSize";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 1, 1);
    float size = 0;
    // Narrowed from Lua's double to float by readFloat, so getFontSize may return a slightly
    // different number than was set, for example for 12.1.
    if (readFloat(L, 2, &size)) {
        self->setFontSize(size);
    }
    return 0;
}

int ttfGetFontSize(lua_State* L)
{
    const char* name = "cc.LabelTTF:getFontSize";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 0, 0);
    lua_pushnumber(L, static_cast<lua_Number>(self->getFontSize()));
    return 1;
}

int ttfSetDimensions(lua_State* L)
{
    const char* name = "cc.LabelTTF:setDimensions";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 1, 1);
    Size size;
    // The size is read as one value from argument 2, not as separate width and height arguments.
    if (readLuaSize(L, 2, &size)) {
        self->setDimensions(size);
    }
    return 0;
}

int ttfGetDimensions(lua_State* L)
{
    const char* name = "cc.LabelTTF:getDimensions";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 0, 0);
    pushLuaSize(L, self->getDimensions());
    return 1;
}

int ttfSetHorizontalAlignment(lua_State* L)
{
    const char* name = "cc.LabelTTF:setHorizontalAlignment";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 1, 1);
    std::int32_t alignment = 0;
    if (readLuaInt32(L, 2, &alignment)) {
        self->setHorizontalAlignment(static_cast<TextHAlignment>(alignment));
    }
    return 0;
}

int ttfGetHorizontalAlignment(lua_State* L)
{
    const char* name = "cc.LabelTTF:getHorizontalAlignment";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 0, 0);
    // The enum goes out as a number, in the same form that setHorizontalAlignment accepts, so a
    // script can pass the result straight back.
    lua_pushnumber(L, static_cast<lua_Number>(self->getHorizontalAlignment()));
    return 1;
}

int ttfSetVerticalAlignment(lua_State* L)
{
    const char* name = "cc.LabelTTF:setVerticalAlignment";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 1, 1);
    std::int32_t alignment = 0;
    // Converted like the horizontal alignment but cast to TextVAlignment; the two enums are
    // separate, so the casts must not be swapped.
    if (readLuaInt32(L, 2, &alignment)) {
        self->setVerticalAlignment(static_cast<TextVAlignment>(alignment));
    }
    return 0;
}

int ttfGetVerticalAlignment(lua_State* L)
{
    const char* name = "cc.LabelTTF:getVerticalAlignment";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 0, 0);
    // Cast to a number explicitly, which works whether or not the enum is scoped.
    lua_pushnumber(L, static_cast<lua_Number>(self->getVerticalAlignment()));
    return 1;
}

int ttfSetTextDefinition(lua_State* L)
{
    const char* name = "cc.LabelTTF:setTextDefinition";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 1, 1);
    FontDefinition definition;
    // The definition is applied as a whole, and only if the reader accepted it.
    if (readLuaFontDefinition(L, 2, &definition)) {
        self->setTextDefinition(definition);
    }
    return 0;
}

int ttfGetTextDefinition(lua_State* L)
{
    const char* name = "cc.LabelTTF:getTextDefinition";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 0, 0);
    pushLuaFontDefinition(L, self->getTextDefinition());
    return 1;
}

// The optional "update" flag at the index must read as a boolean when
// present; its value does not matter.
bool readUpdateFlag(lua_State* L, int index)
{
    bool flag = true;
    // The stack size is compared with the index: setFontFillColor(color) has 2 values on the
    // stack, so index 3 is absent and the test passes without a read.
    return lua_gettop(L) < index || readLuaBoolean(L, index, &flag);
}

int ttfSetFontFillColor(lua_State* L)
{
    const char* name = "cc.LabelTTF:setFontFillColor";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 1, 2);
    Color3B color;
    // The flag is tested but not passed on, so true and false act alike, while a value that is not
    // a boolean stops the colour from being set.
    if (readLuaColor3B(L, 2, &color) && readUpdateFlag(L, 3)) {
        self->setFontFillColor(color);
    }
    return 0;
}

int ttfEnableShadow(lua_State* L)
{
    const char* name = "cc.LabelTTF:enableShadow";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 3, 4);
    Size offset;
    float opacity = 0;
    float blur = 0;
    // The reads run in argument order and stop at the first failure, so the shadow changes only
    // when all given values are good. The optional flag sits at 5, after offset, opacity and blur.
    if (readLuaSize(L, 2, &offset) && readFloat(L, 3, &opacity) && readFloat(L, 4, &blur) && readUpdateFlag(L, 5)) {
        self->enableShadow(offset, opacity, blur);
    }
    return 0;
}

int ttfDisableShadow(lua_State* L)
{
    const char* name = "cc.LabelTTF:disableShadow";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 0, 1);
    // Here the flag's value does matter: unlike in enableShadow it is passed to the label, and it
    // is true when the script leaves it out.
    bool update = true;
    if (argumentCount(L) == 0 || readLuaBoolean(L, 2, &update)) {
        self->disableShadow(update);
    }
    return 0;
}

int ttfEnableStroke(lua_State* L)
{
    const char* name = "cc.LabelTTF:enableStroke";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 2, 3);
    Color3B color;
    float size = 0;
    // The optional flag sits at 4, after the colour and the size, and is again only tested.
    if (readLuaColor3B(L, 2, &color) && readFloat(L, 3, &size) && readUpdateFlag(L, 4)) {
        self->enableStroke(color, size);
    }
    return 0;
}

int ttfDisableStroke(lua_State* L)
{
    const char* name = "cc.LabelTTF:disableStroke";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 0, 1);
    bool update = true;
    // The count is tested first, so the read is skipped when there is no argument 2 and the
    // initial true is passed.
    if (argumentCount(L) == 0 || readLuaBoolean(L, 2, &update)) {
        self->disableStroke(update);
    }
    return 0;
}

int ttfSetFlippedX(lua_State* L)
{
    const char* name = "cc.LabelTTF:setFlippedX";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 1, 1);
    bool flag = false;
    // The value read replaces the initial false; without a successful read nothing is flipped or
    // unflipped.
    if (readLuaBoolean(L, 2, &flag)) {
        self->setFlippedX(flag);
    }
    return 0;
}

int ttfSetFlippedY(lua_State* L)
{
    const char* name = "cc.LabelTTF:setFlippedY";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 1, 1);
    bool flag = false;
    if (readLuaBoolean(L, 2, &flag)) {
        self->setFlippedY(flag);
    }
    return 0;
}

int ttfSetBlendFunc(lua_State* L)
{
    const char* name = "cc.LabelTTF:setBlendFunc";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 1, 1);
    BlendFunc blend;
    if (!readLuaBlendFunc(L, 2, &blend)) {
        // Raises a message for a value that does not convert, as the bitmap-font version does, so
        // the label keeps its blend function.
        return manual::argumentsError(L, "lua_e2d_LabelTTF_setBlendFunc");
    }
    self->setBlendFunc(blend);
    return 0;
}

int ttfGetBlendFunc(lua_State* L)
{
    const char* name = "cc.LabelTTF:getBlendFunc";
    auto* self = labelSelf<LabelTTF>(L, kTTF, name);
    expectCount(L, name, 0, 0);
    pushLuaBlendFunc(L, self->getBlendFunc());
    return 1;
}

// Fills the class table that tolua_beginmodule left on top of the stack, so it has to be called
// before the matching tolua_endmodule.
void registerLabelFunctions(lua_State* L, std::initializer_list<luaL_Reg> functions)
{
    for (const luaL_Reg& f : functions) {
        tolua_function(L, f.name, f.func);
    }
}

} // namespace

void registerLabelClasses(lua_State* L)
{
    // The script table is called "LabelBMFont" while the type tests use "cc.LabelBMFont".
    // "cc.Node" has to be registered earlier, since tolua copies the base's ancestors at this
    // point.
    tolua_cclass(L, "LabelBMFont", kBMFont, "cc.Node", nullptr);
    tolua_beginmodule(L, "LabelBMFont");
    registerLabelFunctions(L, {
                                  {"new", bmfontNew},
                                  {"create", bmfontCreate},
                                  {"initWithString", bmfontInitWithString},
                                  {"setString", bmfontSetString},
                                  {"getString", bmfontGetString},
                                  {"setFntFile", bmfontSetFntFile},
                                  {"getFntFile", bmfontGetFntFile},
                                  {"setAlignment", bmfontSetAlignment},
                                  {"setWidth", bmfontSetWidth},
                                  {"setLineBreakWithoutSpace", bmfontSetLineBreakWithoutSpace},
                                  {"setOpacityModifyRGB", bmfontSetOpacityModifyRGB},
                                  {"isOpacityModifyRGB", bmfontIsOpacityModifyRGB},
                                  {"getLetter", bmfontGetLetter},
                                  {"setBlendFunc", bmfontSetBlendFunc},
                                  {"getBlendFunc", bmfontGetBlendFunc},
                              });
    // Closes the first class table before the second class is declared; otherwise LabelTTF would
    // end up inside LabelBMFont.
    tolua_endmodule(L);
    // Connects the C++ type with the script type name that labelSelf tests for.
    LuaTypeMaps::add(&typeid(LabelBMFont), "LabelBMFont", kBMFont);

    // The second class follows the same sequence: declare it, open its table, add the functions,
    // close it, then record the type.
    tolua_cclass(L, "LabelTTF", kTTF, "cc.Node", nullptr);
    tolua_beginmodule(L, "LabelTTF");
    registerLabelFunctions(L, {
                                  {"new", ttfNew},
                                  {"create", ttfCreate},
                                  {"createWithFontDefinition", ttfCreateWithFontDefinition},
                                  {"initWithString", ttfInitWithString},
                                  {"initWithStringAndTextDefinition", ttfInitWithStringAndTextDefinition},
                                  {"setString", ttfSetString},
                                  {"getString", ttfGetString},
                                  {"setFontName", ttfSetFontName},
                                  {"getFontName", ttfGetFontName},
                                  {"setFontSize", ttfSetFontSize},
                                  {"getFontSize", ttfGetFontSize},
                                  {"setDimensions", ttfSetDimensions},
                                  {"getDimensions", ttfGetDimensions},
                                  {"setHorizontalAlignment", ttfSetHorizontalAlignment},
                                  {"getHorizontalAlignment", ttfGetHorizontalAlignment},
                                  {"setVerticalAlignment", ttfSetVerticalAlignment},
                                  {"getVerticalAlignment", ttfGetVerticalAlignment},
                                  {"setTextDefinition", ttfSetTextDefinition},
                                  {"getTextDefinition", ttfGetTextDefinition},
                                  {"setFontFillColor", ttfSetFontFillColor},
                                  {"enableShadow", ttfEnableShadow},
                                  {"disableShadow", ttfDisableShadow},
                                  {"enableStroke", ttfEnableStroke},
                                  {"disableStroke", ttfDisableStroke},
                                  {"setFlippedX", ttfSetFlippedX},
                                  {"setFlippedY", ttfSetFlippedY},
                                  {"setBlendFunc", ttfSetBlendFunc},
                                  {"getBlendFunc", ttfGetBlendFunc},
                              });
    tolua_endmodule(L);
    LuaTypeMaps::add(&typeid(LabelTTF), "LabelTTF", kTTF);
}

} // namespace e2d::deprecated
