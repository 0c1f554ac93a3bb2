// The content update of Label: the letter records, the quads written into
// the page batches, the letter sprites handed out by getLetter and the
// rebuild after a glyph-cache purge.

#include "2d/draw/DrawNode.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "2d/text/Font.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/Label.h"
#include "2d/text/LabelLetter.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "renderer/TextureAtlas.h"

#include <cfloat>
#include <cmath>

namespace e2d {

// --- content update ----------------------------------------------------------------------------

void Label::updateContent()
{
    // Settled before the branch on _fontAtlas below, which chooses between laying out glyphs and
    // building a sprite of the whole text.
    if (_systemFontDirty) {
        if (_fontAtlas) {
            releaseBatchNodes();
            giveBackAtlas();
        }
        _systemFontDirty = false;
    }
    // Both branches start without the old text and shadow sprites; getLetter also takes a non-null
    // _textSprite to mean that there are no single letters.
    releaseSystemFontSprites();
    bool finished = true;
    if (_fontAtlas) {
        std::u32string utf32;
        // Text that is not valid UTF-8 leaves the previous _utf32Text in place, so the last good
        // text is laid out again.
        if (StringUtils::UTF8ToUTF32(_utf8Text, utf32))
            _utf32Text = utf32;
        computeHorizontalKernings(_utf32Text);
        finished = alignText();
    } else {
        const FontDefinition fontDef = systemFontDefinition();
        createSpriteForSystemFont(fontDef);
        if (_shadowEnabled)
            createShadowSpriteForSystemFont(fontDef);
    }
    if (_underlineNode)
        drawTextUnderline();
    // An unfinished alignText leaves the dirty flag alone, so a pass that tests it, such as the
    // one in getLetter, can run the update again.
    if (finished)
        _contentDirty = false;
}

void Label::computeHorizontalKernings(const std::u32string& text)
{
    // Cleared first so that no kerning of an earlier text survives when there is no font or no
    // result.
    _horizontalKernings.clear();
    if (!_fontAtlas || !_fontAtlas->getFont())
        return;
    int count = 0;
    int* kernings = _fontAtlas->getFont()->getHorizontalKerningForText(text, count);
    if (kernings && count > 0)
        _horizontalKernings.assign(kernings, kernings + count);
    // The array belongs to the caller, so it is freed here after the copy; deleting null is
    // harmless.
    delete[] kernings;
}

bool Label::letterDefinition(char32_t code, FontLetterDefinition& out) const
{
    // Reset first, because callers here ignore the result: an unknown character then reads as a
    // default definition and not as leftovers from another glyph.
    out = FontLetterDefinition();
    return _fontAtlas && _fontAtlas->getLetterDefinitionForChar(code, out);
}

bool Label::alignText()
{
    if (!_fontAtlas || _utf32Text.empty()) {
        setContentSize(Size::ZERO);
        _lengthOfString = 0;
        return true;
    }
    // Comes before the pages are counted, since preparing new glyphs may add textures to the
    // atlas.
    _fontAtlas->prepareLetterDefinitions(_utf32Text);
    const auto& textures = _fontAtlas->getTextures();
    const auto pages = static_cast<std::size_t>(textures.size());
    // Only pages without a batch get one. A batch's position must equal its page number, because
    // textureId indexes _batchNodes; stopping at the first failure keeps the two in step.
    for (std::size_t page = _batchNodes.size(); page < pages; ++page) {
        Texture2D* texture = _fontAtlas->getTexture(static_cast<int>(page));
        SpriteBatchNode* batch = texture ? SpriteBatchNode::createWithTexture(texture) : nullptr;
        if (!batch)
            break;
        _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
        _blendFunc = batch->getBlendFunc();
        batch->setAnchorPoint(Vec2(0, 1));
        batch->setPosition(Vec2::ZERO);
        // The batches are held by _batchNodes and not added as children here, so each needs its
        // own reference.
        batch->retain();
        _batchNodes.push_back(batch);
    }
    if (_batchNodes.empty())
        return true;
    // With one page every glyph lands in it, so the letter count bounds its quads; with several
    // pages the split is not known yet.
    if (_batchNodes.size() == 1)
        _batchNodes[0]->reserveCapacity(static_cast<ssize_t>(_utf32Text.length()));
    _reusedLetter->setBatchNode(_batchNodes[0]);

    _lengthOfString = 0;
    _textDesiredHeight = 0;
    _linesWidth.clear();
    layoutByMode();
    computeLineOffsets();
    // Height is judged from the layout alone, before any quad is written. Width overflow shows
    // only while updateQuads places the glyphs, hence the second shrink below.
    if (_overflow == Overflow::SHRINK && getRenderingFontSize() > 0 && textOverflowsHeight())
        shrinkToFit(&Label::textOverflowsHeight);
    if (!updateQuads()) {
        if (_overflow == Overflow::SHRINK)
            shrinkToFit(&Label::textOverflowsWidth);
        return false;
    }
    // Letter sprites copy the atlas indices that updateQuads has just assigned, so they are
    // refreshed after it.
    updateLabelLetters();
    updateColor();
    return true;
}

bool Label::updateQuads()
{
    // Quads are rebuilt from nothing, which lets each new index be the current total of its page.
    for (SpriteBatchNode* batch : _batchNodes)
        batch->getTextureAtlas()->removeAllQuads();
    int undrawn = 0;
    for (int i = 0; i < _lengthOfString && i < static_cast<int>(_lettersInfo.size()); ++i) {
        LetterInfo& info = _lettersInfo[static_cast<std::size_t>(i)];
        if (!info.valid)
            continue;
        FontLetterDefinition def;
        letterDefinition(info.utf32Char, def);
        _reusedRect = Rect(def.u, def.v, def.width, def.height);
        float py = info.positionY + _letterOffsetY;
        if (_labelHeight > 0) {
            // Cuts the part above the visible top: at scale 1, with the top at 100 and py 110, a
            // 30-high glyph starts 10 lower in the texture, keeps 20 of its height and moves to
            // 100.
            if (py > _tailoredTopY) {
                const float clip = py - _tailoredTopY;
                _reusedRect.origin.y += clip;
                _reusedRect.size.height -= clip;
                py -= clip;
            }
            // Cuts the part below the bottom: with py 20, height 30, scale 1 and a bottom of 0, 20
            // remain. A glyph wholly below gets height 0 and is skipped later.
            if (py - def.height * _bmfontScale < _tailoredBottomY)
                _reusedRect.size.height = py < _tailoredBottomY ? 0 : py - _tailoredBottomY;
        }
        const auto line = static_cast<std::size_t>(info.lineIndex);
        const float lineOffset = lineOffsetX(info.lineIndex);
        if (_labelWidth > 0) {
            // A glyph counts as outside once its centre passes an edge: at position 92 and 20 wide
            // it has its centre at 102, beyond a width of 100.
            const float px = info.positionX + def.width / 2 * _bmfontScale + lineOffset;
            const float width = _contentSize.width;
            const bool out = px > width || px < 0;
            const bool clamped = out && (!_enableWrap || (line < _linesWidth.size() && _linesWidth[line] > width));
            if (clamped) {
                if (_overflow == Overflow::CLAMP) {
                    _reusedRect.size.width = 0;
                } else if (_overflow == Overflow::SHRINK) {
                    // False makes alignText shrink the text. A label no wider than the glyph hides
                    // it instead.
                    if (width > def.width)
                        return false;
                    _reusedRect.size.width = 0;
                }
            }
        }
        if (_reusedRect.size.width > 0 && _reusedRect.size.height > 0) {
            const auto page = static_cast<std::size_t>(def.textureId);
            if (page >= _batchNodes.size())
                continue;
            SpriteBatchNode* batch = _batchNodes[page];
            // New quads are appended: a page holding 3 quads gives this glyph index 3.
            const auto index = static_cast<int>(batch->getTextureAtlas()->getTotalQuads());
            if (!batch->makeRoomForQuadAt(index)) {
                // The -1 tells getLetter and updateLabelLetters that this glyph has no quad to
                // control.
                info.atlasIndex = -1;
                ++undrawn;
                continue;
            }
            _reusedLetter->setTextureRect(_reusedRect, false, _reusedRect.size);
            _reusedLetter->setPosition(Vec2(info.positionX + lineOffset, py));
            info.atlasIndex = index;
            updateLetterSpriteScale(_reusedLetter);
            batch->insertQuadFromSprite(_reusedLetter, index);
        }
    }
    // Reported once until the flag is reset, so repeated updates of a long text do not flood the
    // log.
    if (undrawn > 0 && !_undrawnGlyphsReported) {
        log("Label '%s' (%d letters): %d %s not drawn: a font page draws at most %zd glyphs of one label",
            StringUtils::forLog(_utf8Text, 48).c_str(), _lengthOfString, undrawn, undrawn == 1 ? "glyph" : "glyphs",
            TextureAtlas::kMaxCapacity);
        _undrawnGlyphsReported = true;
    }
    return true;
}

void Label::updateLetterSpriteScale(Sprite* sprite)
{
    if (_currentLabelType == LabelType::BMFONT && _bmFontSize > 0)
        sprite->setScale(_bmfontScale);
    else
        sprite->setScale(std::fabs(_bmFontSize) < FLT_EPSILON ? 0.0f : 1.0f);
}

void Label::updateLabelLetters()
{
    for (auto it = _letters.begin(); it != _letters.end();) {
        const int index = it->first;
        Sprite* letter = it->second;
        if (index >= _lengthOfString || index >= static_cast<int>(_lettersInfo.size())) {
            // The iterator moves on before its entry is erased, as erasing invalidates it.
            // Node::removeChild is named explicitly because Label's version would erase from
            // _letters as well.
            ++it;
            Node::removeChild(letter, true);
            _letters.erase(index);
            continue;
        }
        const LetterInfo& info = _lettersInfo[static_cast<std::size_t>(index)];
        FontLetterDefinition def;
        letterDefinition(info.utf32Char, def);
        const auto page = static_cast<std::size_t>(def.textureId);
        if (page < _batchNodes.size()) {
            letter->setTextureAtlas(_batchNodes[page]->getTextureAtlas());
            letter->setTexture(_batchNodes[page]->getTexture());
        }
        // Without an area, a page or a quad the sprite is detached from the atlas, so it cannot
        // overwrite the quad of another glyph.
        if (def.width <= 0 || def.height <= 0 || page >= _batchNodes.size() || info.atlasIndex < 0) {
            letter->setTextureAtlas(nullptr);
        } else {
            letter->setTextureRect(Rect(def.u, def.v, def.width, def.height), false, Size(def.width, def.height));
            letter->setTextureAtlas(_batchNodes[page]->getTextureAtlas());
            letter->setAtlasIndex(info.atlasIndex);
        }
        letter->setPosition(letterSpritePosition(info, def));
        updateLetterSpriteScale(letter);
        ++it;
    }
}

void Label::releaseSystemFontSprites()
{
    // Pointers are cleared after the release, so a second call does nothing.
    if (_textSprite) {
        _textSprite->release();
        _textSprite = nullptr;
    }
    if (_shadowNode) {
        _shadowNode->release();
        _shadowNode = nullptr;
    }
}

float Label::lineOffsetX(int lineIndex) const
{
    const auto line = static_cast<std::size_t>(lineIndex);
    // A line without a recorded offset starts at 0.
    return line < _linesOffsetX.size() ? _linesOffsetX[line] : 0.0f;
}

Vec2 Label::letterSpritePosition(const LetterInfo& info, const FontLetterDefinition& def) const
{
    // Turns the glyph's top left corner into its centre: x 10, width 8 and line offset 5 give 19;
    // y 40 and height 12 give 34 before _letterOffsetY is added.
    return Vec2(info.positionX + def.width / 2 + lineOffsetX(info.lineIndex),
                info.positionY - def.height / 2 + _letterOffsetY);
}

Sprite* Label::getLetter(int letterIndex)
{
    if (_systemFontDirty || _currentLabelType == LabelType::STRING_TEXTURE)
        return nullptr;
    // Brings letter records and atlas indices up to date before they are read below.
    if (_contentDirty)
        updateContent();
    if (_textSprite || letterIndex < 0 || letterIndex >= _lengthOfString ||
        letterIndex >= static_cast<int>(_lettersInfo.size()))
        return nullptr;
    const LetterInfo& info = _lettersInfo[static_cast<std::size_t>(letterIndex)];
    if (!info.valid || info.atlasIndex < 0)
        return nullptr;
    // A letter handed out earlier is returned again, so one glyph never has two sprites competing
    // for its quad.
    auto found = _letters.find(letterIndex);
    if (found != _letters.end() && found->second)
        return found->second;
    FontLetterDefinition def;
    letterDefinition(info.utf32Char, def);
    const auto page = static_cast<std::size_t>(def.textureId);
    Sprite* letter = nullptr;
    // A glyph without an area or a page gets a bare sprite with no texture or quad behind it.
    if (def.width <= 0 || def.height <= 0 || page >= _batchNodes.size()) {
        letter = LabelLetter::create();
    } else {
        letter =
            LabelLetter::createWithTexture(_batchNodes[page]->getTexture(), Rect(def.u, def.v, def.width, def.height));
        if (!letter)
            return nullptr;
        letter->setTextureAtlas(_batchNodes[page]->getTextureAtlas());
        letter->setAtlasIndex(info.atlasIndex);
        letter->setPosition(letterSpritePosition(info, def));
        letter->setOpacity(_realOpacity);
    }
    if (!letter)
        return nullptr;
    Node::addChild(letter);
    _letters[letterIndex] = letter;
    return letter;
}

void Label::removeAllChildrenWithCleanup(bool cleanup)
{
    Node::removeAllChildrenWithCleanup(cleanup);
    // Letters and underline were children, so their records must go too, or later updates would
    // use removed nodes.
    _letters.clear();
    _underlineNode = nullptr;
}

void Label::removeChild(Node* child, bool cleanup)
{
    if (!child)
        return;
    if (child == _underlineNode)
        _underlineNode = nullptr;
    // The record is dropped before the removal, which may destroy the child.
    for (auto it = _letters.begin(); it != _letters.end(); ++it) {
        if (it->second == child) {
            _letters.erase(it);
            break;
        }
    }
    Node::removeChild(child, cleanup);
}

// --- font-atlas purge and reset ------------------------------------------------------------

void Label::onPurgeFontAtlas(FontAtlas* atlas)
{
    if (!_fontAtlas || _currentLabelType != LabelType::TTF || atlas != _fontAtlas)
        return;
    // The sprites point into the batches' texture atlases, so they are detached before those
    // batches are released.
    for (auto& entry : _letters)
        entry.second->setTextureAtlas(nullptr);
    releaseBatchNodes();
    // The pointer is kept until the reset event so the label knows which
    // atlas it was. Given back by the rule of giveBackAtlas, except that an
    // atlas the cache has dropped is let go only once the dispatch that
    // still uses it is over.
    if (!FontAtlasCache::releaseFontAtlas(_fontAtlas))
        _fontAtlas->autorelease();
}

void Label::onResetFontAtlas(FontAtlas* atlas)
{
    if (!_fontAtlas || _currentLabelType != LabelType::TTF || atlas != _fontAtlas)
        return;
    // The purge has already given up this label's reference, so the pointer is dropped here
    // without a second release.
    _fontAtlas = nullptr;
    // Saved because setTTFConfig may replace it, then restored if the label still draws from a
    // font.
    const float lineHeight = _lineHeight;
    setTTFConfig(_fontConfig);
    if (_currentLabelType != LabelType::STRING_TEXTURE)
        setLineHeight(lineHeight);
    // Indices are copied first, because getLetter can run a content update that erases entries
    // from _letters while they are being walked.
    std::vector<int> indices;
    for (auto& entry : _letters)
        indices.push_back(entry.first);
    for (int index : indices)
        getLetter(index);
}

} // namespace e2d
