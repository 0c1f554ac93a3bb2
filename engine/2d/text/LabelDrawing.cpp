// How a Label reaches the screen: program choice per type and effect, the
// quad or custom command, the shadow pass, the effect switches, the
// system-font bitmaps, the underline and colour propagation.

#include "2d/core/Camera.h"
#include "2d/core/ModelViewStack.h"
#include "2d/draw/DrawNode.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/Label.h"
#include "2d/text/LabelColor.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace e2d {

namespace {

// Maps each byte channel onto 0..1, the range the colour uniforms and `Color4F` comparisons here
// work in: 255 becomes 1.0 and 51 becomes 0.2.
Color4F labelColorFrom(const Color4B& c)
{
    return Color4F(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

} // namespace

// --- programs ------------------------------------------------------------------------------

void Label::setProgramByName(const char* name)
{
    // A name that yields no state leaves the current program in place, so the label keeps drawing
    // with whatever it had.
    if (GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(name))
        setGLProgramState(state);
}

// Picks the program from the effect first and the kind of font texture second, then looks up the
// uniform locations that `onDraw()` and `onDrawShadow()` write to. Locations belong to one
// program, so they have to be fetched again after each switch. Any change to the effect, the
// distance-field flag or the shadow flag needs another call.
void Label::updateShaderProgram()
{
    switch (_currLabelEffect) {
    case LabelEffect::NORMAL:
        // The order matters: a distance field wins over the A8 texture, and the shadow flag counts
        // only for plain coloured textures. With a shadow the label is drawn twice under two
        // transforms, so its program must apply the matrix itself. Without one the `_noMVP`
        // program fits the quad command of `draw()`, where the transform travels with the command.
        if (_useDistanceField)
            setProgramByName("ShaderLabelDFNormal");
        else if (_useA8Shader)
            setProgramByName("ShaderLabelNormal");
        else if (_shadowEnabled)
            setProgramByName("ShaderPositionTextureColor");
        else
            setProgramByName("ShaderPositionTextureColor_noMVP");
        break;
    case LabelEffect::OUTLINE:
        setProgramByName("ShaderLabelOutline");
        if (GLProgram* program = getGLProgram()) {
            _uniformEffectColor = program->getUniformLocation("u_effectColor");
            _uniformEffectType = program->getUniformLocation("u_effectType");
        }
        break;
    case LabelEffect::GLOW:
        // Glow exists only as a distance-field program; without a distance field the program stays
        // as it was.
        if (_useDistanceField) {
            setProgramByName("ShaderLabelDFGlow");
            if (GLProgram* program = getGLProgram())
                _uniformEffectColor = program->getUniformLocation("u_effectColor");
        }
        break;
    // Values such as SHADOW or BOLD are switches handled elsewhere and have no program here, so
    // the locations are left untouched.
    default:
        return;
    }
    if (GLProgram* program = getGLProgram())
        _uniformTextColor = program->getUniformLocation("u_textColor");
}

// --- effects ----------------------------------------------------------------------------------

void Label::setTextColor(const Color4B& color)
{
    // A system-font label has its colour rendered into the texture, so a new colour means a new
    // bitmap. Other types take the colour while drawing and need no rebuild; an unchanged colour
    // skips the work too.
    if (_currentLabelType == LabelType::STRING_TEXTURE &&
        (color.r != _textColor.r || color.g != _textColor.g || color.b != _textColor.b || color.a != _textColor.a))
        _contentDirty = true;
    _textColor = color;
    _textColorF = labelColorFrom(color);
}

// Stores the shadow and brings what is already on screen up to date. Batched labels get their
// shadow from `onDrawShadow()` with `_shadowTransform`, which `visit()` recomputes because
// `_shadowDirty` is set. System-font labels use a second sprite, `_shadowNode`, instead. The blur
// radius has no influence.
void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int /*blurRadius*/)
{
    _shadowEnabled = true;
    _shadowDirty = true;
    _shadowOffset = offset;
    _shadowColor3B = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    _shadowOpacity = shadowColor.a;
    const Color4F colorF = labelColorFrom(shadowColor);
    // The shadow sprite is touched only when the text sprite is current; while a rebuild is
    // pending it would be made from outdated content.
    if (!_systemFontDirty && !_contentDirty && _textSprite) {
        const bool sameColor = _shadowColor4F.r == colorF.r && _shadowColor4F.g == colorF.g &&
                               _shadowColor4F.b == colorF.b && _shadowColor4F.a == colorF.a;
        // The colour is part of the shadow's bitmap, so a sprite in another colour cannot be
        // reused. The label holds its own reference and has to release it before dropping the
        // pointer.
        if (_shadowNode && !sameColor) {
            _shadowNode->release();
            _shadowNode = nullptr;
        }
        if (_shadowNode)
            _shadowNode->setPosition(Vec2(offset.width, offset.height));
        else {
            // `createShadowSpriteForSystemFont()` reads `_shadowColor3B`, `_shadowOpacity` and
            // `_shadowOffset`, which is why these are stored before this call.
            _shadowColor4F = colorF;
            createShadowSpriteForSystemFont(systemFontDefinition());
        }
    }
    _shadowColor4F = colorF;
    // These types normally run a program without a matrix; the shadow pass needs one that takes
    // the transform as a uniform.
    if (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP)
        setProgramByName("ShaderPositionTextureColor");
}

// Works in two ways. A TTF label needs glyphs rendered with the outline, so a new size goes
// through `setTTFConfig()`, while a new colour alone is just a uniform. The other types mark the
// content dirty, since the stroke is part of the bitmap built from `systemFontDefinition()`.
void Label::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    // A size of zero or less cannot start an outline, but it is let through when one is active. On
    // a system-font label the effect then stays OUTLINE, yet `systemFontDefinition()` leaves the
    // stroke out because `_outlineSize` is not above 0.
    if (outlineSize <= 0 && _currLabelEffect != LabelEffect::OUTLINE)
        return;
    const Color4F colorF = labelColorFrom(outlineColor);
    if (_currentLabelType == LabelType::TTF) {
        _effectColorF = colorF;
        if (outlineSize > 0 && _fontConfig.outlineSize != outlineSize) {
            TTFConfig config = _fontConfig;
            config.outlineSize = outlineSize;
            setTTFConfig(config);
        }
    } else if (_effectColorF.r != colorF.r || _effectColorF.g != colorF.g || _effectColorF.b != colorF.b ||
               _effectColorF.a != colorF.a || _outlineSize != static_cast<float>(outlineSize)) {
        _effectColorF = colorF;
        _currLabelEffect = LabelEffect::OUTLINE;
        _contentDirty = true;
    }
    _outlineSize = static_cast<float>(outlineSize);
}

// TTF only, because the glow is computed from a distance field. If the font has none, the config
// is switched over with the outline size set to 0.
void Label::enableGlow(const Color4B& glowColor)
{
    if (_currentLabelType != LabelType::TTF)
        return;
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        _contentDirty = true;
    }
    // Set after the config switch, so that whatever effect the switch leaves behind is
    // overwritten, and before `updateShaderProgram()`, which chooses by this value.
    _currLabelEffect = LabelEffect::GLOW;
    _effectColorF = labelColorFrom(glowColor);
    updateShaderProgram();
}

// Slants the whole node by 12 degrees instead of loading an italic face, so anything attached to
// the label leans with it. Switching italics off sets the same skew back to 0 and therefore also
// clears a skew set by hand.
void Label::enableItalics()
{
    setRotationSkewX(12);
}

// Imitates bold by drawing the text twice, 0.9 apart horizontally. The second copy is the shadow
// pass, where `onDraw()` replaces the white passed here with the text colour. The label's single
// shadow slot is taken over by this, and the extra unit of kerning makes room for the wider
// glyphs.
void Label::enableBold()
{
    // Without this guard a second call would add kerning again, while `disableEffect()` takes off
    // just one unit.
    if (_boldEnabled)
        return;
    enableShadow(Color4B(255, 255, 255, 255), Size(0.9f, 0), 0);
    setAdditionalKerning(_additionalKerning + 1);
    _boldEnabled = true;
}

void Label::enableUnderline()
{
    if (_underlineNode)
        return;
    _underlineNode = DrawNode::create(2.0f);
    // The high local z-order puts the line after the label's own text and after children with
    // lower orders. The lines themselves are drawn later by `drawTextUnderline()`, as they need
    // the finished layout, hence the dirty flag.
    Node::addChild(_underlineNode, 100000);
    _contentDirty = true;
}

// Strikethrough has no node of its own: it uses the underline node, and the flag merely lifts the
// line to mid-height. The two therefore cannot be shown together, and switching strikethrough off
// removes the node.
void Label::enableStrikethrough()
{
    if (_strikethroughEnabled)
        return;
    enableUnderline();
    _strikethroughEnabled = true;
}

void Label::disableEffect()
{
    disableEffect(LabelEffect::ALL);
}

// Undoes one effect, or each in turn for ALL. An effect that is not active is mostly a no-op,
// which lets ALL run through the list even though BOLD also ends SHADOW and STRIKETHROUGH also
// ends UNDERLINE.
void Label::disableEffect(LabelEffect effect)
{
    switch (effect) {
    case LabelEffect::NORMAL:
        break;
    case LabelEffect::OUTLINE:
        if (_currLabelEffect == LabelEffect::OUTLINE) {
            // TTF glyphs were rendered with the outline, so the font config has to go back to size
            // 0; for the other types the dirty flag is enough to get a bitmap without a stroke.
            if (_currentLabelType == LabelType::TTF) {
                TTFConfig config = _fontConfig;
                config.outlineSize = 0;
                setTTFConfig(config);
            }
            _currLabelEffect = LabelEffect::NORMAL;
            _contentDirty = true;
        }
        break;
    case LabelEffect::SHADOW:
        if (_shadowEnabled) {
            _shadowEnabled = false;
            if (_shadowNode) {
                _shadowNode->release();
                _shadowNode = nullptr;
            }
            // With the shadow gone a plain coloured label can return to the `_noMVP` program,
            // matching the quad command that `draw()` now chooses again.
            updateShaderProgram();
        }
        break;
    case LabelEffect::GLOW:
        if (_currLabelEffect == LabelEffect::GLOW) {
            // The font config is not touched, so the font stays a distance-field one and is drawn
            // with its normal program.
            _currLabelEffect = LabelEffect::NORMAL;
            updateShaderProgram();
        }
        break;
    case LabelEffect::ITALICS:
        setRotationSkewX(0);
        break;
    case LabelEffect::BOLD:
        if (_boldEnabled) {
            _boldEnabled = false;
            _additionalKerning -= 1;
            // Bold is drawn through the shadow pass, so a shadow set separately on the label
            // disappears with it.
            disableEffect(LabelEffect::SHADOW);
        }
        break;
    case LabelEffect::UNDERLINE:
        if (_underlineNode) {
            DrawNode* node = _underlineNode;
            // The member is cleared before the removal, so code running during `removeChild()`
            // cannot reach a node that is about to go.
            _underlineNode = nullptr;
            Node::removeChild(node, true);
        }
        break;
    case LabelEffect::STRIKETHROUGH:
        _strikethroughEnabled = false;
        disableEffect(LabelEffect::UNDERLINE);
        break;
    case LabelEffect::ALL:
        disableEffect(LabelEffect::SHADOW);
        disableEffect(LabelEffect::GLOW);
        disableEffect(LabelEffect::OUTLINE);
        disableEffect(LabelEffect::ITALICS);
        disableEffect(LabelEffect::BOLD);
        disableEffect(LabelEffect::UNDERLINE);
        disableEffect(LabelEffect::STRIKETHROUGH);
        break;
    }
}

// Converts the stored floats back to bytes. The cast cuts off the fraction instead of rounding:
// 0.5 gives 127.5 and so 127.
Color4B Label::getEffectColor() const
{
    return Color4B(static_cast<std::uint8_t>(_effectColorF.r * 255), static_cast<std::uint8_t>(_effectColorF.g * 255),
                   static_cast<std::uint8_t>(_effectColorF.b * 255), static_cast<std::uint8_t>(_effectColorF.a * 255));
}

void Label::setBlendFunc(const BlendFunc& blendFunc)
{
    _blendFunc = blendFunc;
    // Records that a blend function was chosen explicitly, so that text and shadow sprites created
    // later take it over instead of keeping their own default.
    _blendFuncDirty = true;
    if (_textSprite) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode)
            _shadowNode->setBlendFunc(blendFunc);
    }
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB)
{
    if (isOpacityModifyRGB != _isOpacityModifyRGB) {
        _isOpacityModifyRGB = isOpacityModifyRGB;
        // The vertex colours depend on this flag through `labelQuadColor()`, so quads already
        // built must be recoloured.
        updateColor();
    }
}

// Spreads the definition over the label's own fields through the usual setters, so their dirty
// marking applies. Stroke and shadow are only ever switched on here; a definition without them
// leaves existing effects alone.
void Label::setFontDefinition(const FontDefinition& textDefinition)
{
    _systemFont = textDefinition._fontName;
    _systemFontGiven = textDefinition._fontNameGiven;
    _systemFontSize = static_cast<float>(textDefinition._fontSize);
    _hAlignment = static_cast<TextHAlignment>(textDefinition._alignment);
    _vAlignment = static_cast<TextVAlignment>(textDefinition._vertAlignment);
    setDimensions(textDefinition._dimensions.width, textDefinition._dimensions.height);
    const Color3B& fill = textDefinition._fontFillColor;
    setTextColor(Color4B(fill.r, fill.g, fill.b, textDefinition._fontAlpha));
    if (textDefinition._stroke._strokeEnabled && textDefinition._stroke._strokeSize > 0) {
        const Color3B& stroke = textDefinition._stroke._strokeColor;
        enableOutline(Color4B(stroke.r, stroke.g, stroke.b, textDefinition._stroke._strokeAlpha),
                      static_cast<int>(textDefinition._stroke._strokeSize));
    }
    // Only the opacity and offset of the shadow are taken over; its colour is always black. An
    // opacity of 0.5 becomes an alpha of 127.
    if (textDefinition._shadow._shadowEnabled)
        enableShadow(Color4B(0, 0, 0, static_cast<std::uint8_t>(255 * textDefinition._shadow._shadowOpacity)),
                     textDefinition._shadow._shadowOffset, static_cast<int>(textDefinition._shadow._shadowBlur));
}

FontDefinition Label::getFontDefinition() const
{
    return systemFontDefinition();
}

// --- system font -----------------------------------------------------------------------------

FontDefinition Label::systemFontDefinition() const
{
    // Built anew from the label's fields on each call, so it reflects the current state and not
    // the definition last passed in. The font size loses its fraction: 12.8 becomes 12.
    FontDefinition def;
    def._fontName = _systemFont;
    def._fontNameGiven = _systemFontGiven;
    def._fontSize = static_cast<int>(_systemFontSize);
    def._alignment = static_cast<int>(_hAlignment);
    def._vertAlignment = static_cast<int>(_vAlignment);
    def._dimensions = Size(_labelWidth, _labelHeight);
    def._fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
    def._fontAlpha = _textColor.a;
    // The shadow is a separate sprite behind the text; enabling it here as well would draw it into
    // the text bitmap a second time.
    def._shadow._shadowEnabled = false;
    def._enableWrap = _enableWrap;
    def._overflow = static_cast<int>(_overflow);
    if (_currLabelEffect == LabelEffect::OUTLINE && _outlineSize > 0) {
        def._stroke._strokeEnabled = true;
        def._stroke._strokeSize = _outlineSize;
        def._stroke._strokeColor =
            Color3B(static_cast<std::uint8_t>(_effectColorF.r * 255), static_cast<std::uint8_t>(_effectColorF.g * 255),
                    static_cast<std::uint8_t>(_effectColorF.b * 255));
        def._stroke._strokeAlpha = static_cast<std::uint8_t>(_effectColorF.a * 255);
    }
    return def;
}

// Renders the text into a texture and wraps it in `_textSprite`. That pointer is overwritten
// without a release, so the caller must have let go of an earlier sprite. On empty text or failure
// the content size becomes zero and no sprite is made.
void Label::createSpriteForSystemFont(const FontDefinition& fontDef)
{
    _currentLabelType = LabelType::STRING_TEXTURE;
    // Empty text renders nothing and needs no texture.
    if (_utf8Text.empty()) {
        setContentSize(Size::ZERO);
        return;
    }
    auto* texture = new Texture2D();
    if (!texture->initWithString(_utf8Text.c_str(), fontDef)) {
        log("Label: the system font '%s' could not render the text", fontDef._fontName.c_str());
        texture->release();
        setContentSize(Size::ZERO);
        return;
    }
    _textSprite = Sprite::createWithTexture(texture);
    // Drops the reference from `new`; from here on the sprite keeps the texture alive.
    texture->release();
    if (!_textSprite) {
        setContentSize(Size::ZERO);
        return;
    }
    // The sprite is not added as a child, so camera mask, z-order, colour and opacity do not reach
    // it by themselves and have to be copied over by hand.
    _textSprite->setCameraMask(getCameraMask());
    _textSprite->setGlobalZOrder(getGlobalZOrder());
    _textSprite->setAnchorPoint(Vec2::ZERO);
    setContentSize(_textSprite->getContentSize());
    if (_blendFuncDirty)
        _textSprite->setBlendFunc(_blendFunc);
    // `createWithTexture()` hands out an autoreleased sprite and no parent holds it, so without
    // this reference it would be gone after the frame.
    _textSprite->retain();
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

// Needs the text sprite and expects `_shadowNode` to be null: if the bitmap cannot be rendered,
// the pointer stays as it was and the null check further down ends the method.
void Label::createShadowSpriteForSystemFont(const FontDefinition& fontDef)
{
    if (!_textSprite)
        return;
    // When the shadow would look exactly like the text, the text's texture is shared and no second
    // bitmap is rendered. A stroke rules this out, as its colour would have to match too.
    const bool sameAsText = !fontDef._stroke._strokeEnabled && fontDef._fontFillColor.r == _shadowColor3B.r &&
                            fontDef._fontFillColor.g == _shadowColor3B.g &&
                            fontDef._fontFillColor.b == _shadowColor3B.b && fontDef._fontAlpha == _shadowOpacity;
    if (sameAsText) {
        _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
    } else {
        FontDefinition shadowDef = fontDef;
        shadowDef._fontFillColor = _shadowColor3B;
        shadowDef._fontAlpha = _shadowOpacity;
        // Fill and stroke both take the shadow colour, so that an outlined text casts a shadow of
        // one colour with the outline's full width.
        shadowDef._stroke._strokeColor = _shadowColor3B;
        shadowDef._stroke._strokeAlpha = _shadowOpacity;
        auto* texture = new Texture2D();
        if (texture->initWithString(_utf8Text.c_str(), shadowDef))
            _shadowNode = Sprite::createWithTexture(texture);
        texture->release();
    }
    if (!_shadowNode)
        return;
    if (_blendFuncDirty)
        _shadowNode->setBlendFunc(_blendFunc);
    _shadowNode->setCameraMask(getCameraMask());
    _shadowNode->setGlobalZOrder(getGlobalZOrder());
    _shadowNode->setAnchorPoint(Vec2::ZERO);
    // The sprite is visited with the label's own transform, so this position is an offset within
    // the label.
    _shadowNode->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
    _shadowNode->retain();
    _shadowNode->updateDisplayedColor(_displayedColor);
    _shadowNode->updateDisplayedOpacity(_displayedOpacity);
}

// --- underline -----------------------------------------------------------------------------------

void Label::drawTextUnderline()
{
    _underlineNode->clear();
    _underlineNode->setLineWidth(1.2f);
    if (_fontAtlas && _numberOfLines > 0) {
        const float charHeight = _textDesiredHeight / static_cast<float>(_numberOfLines);
        const Color4F color(_displayedColor, 1.0f);
        for (int i = 0; i < _numberOfLines; ++i) {
            const auto line = static_cast<std::size_t>(i);
            const float offsetX = line < _linesOffsetX.size() ? _linesOffsetX[line] : 0.0f;
            const float width = line < _linesWidth.size() ? _linesWidth[line] : 0.0f;
            const float y = charHeight * static_cast<float>(_numberOfLines - 1 - i) +
                            (_strikethroughEnabled ? charHeight / 2 : 0.0f) + 2;
            _underlineNode->drawLine(Vec2(offsetX, y), Vec2(offsetX + width, y), color);
        }
    } else if (_textSprite) {
        const Size size = _textSprite->getContentSize();
        // A system-font bitmap has no per-line data, so it gets a single line across its whole
        // width.
        const float y = _strikethroughEnabled ? size.height / 2 : 0.0f;
        _underlineNode->drawLine(Vec2(0, y), Vec2(size.width, y), Color4F(_textSprite->getDisplayedColor(), 1.0f));
    }
}

// --- visit and draw --------------------------------------------------------------------------------

void Label::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible || (_utf8Text.empty() && _children.empty()))
        return;
    // Has to come before `processParentFlags()`, because a rebuild can change the content size,
    // and with it the flags and the transform.
    if (_systemFontDirty || _contentDirty)
        updateContent();
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!_utf8Text.empty() && _shadowEnabled &&
        (_shadowDirty || (flags & (VISIT_TRANSFORM_DIRTY | VISIT_CONTENT_SIZE_DIRTY)))) {
        // The shadow transform is obtained by moving the label for a moment and letting the node
        // compute its matrix. Since the position is shifted, the offset counts in the parent's
        // space and does not turn or scale with the label.
        _position.x += _shadowOffset.width;
        _position.y += _shadowOffset.height;
        markTransformDirty();
        Mat4::multiply(parentTransform, getNodeToParentTransform(), &_shadowTransform);
        _position.x -= _shadowOffset.width;
        _position.y -= _shadowOffset.height;
        // The cached matrix still holds the shifted position. Marking it dirty and asking for it
        // once more puts the real one back.
        markTransformDirty();
        getNodeToParentTransform();
        _shadowDirty = false;
    }
    const bool visibleByCamera = isVisitableByVisitingCamera();
    // Children and the text sprite are still visited when the label itself is not seen by the
    // camera; only a label with neither can stop here.
    if (_children.empty() && !_textSprite && !visibleByCamera)
        return;
    ModelViewStack::pushAndLoad(_modelViewTransform);
    auto drawSelf = [&]() {
        if (_textSprite) {
            // The shadow goes first so that the text covers it.
            if (_shadowNode)
                _shadowNode->visit(renderer, _modelViewTransform, flags);
            _textSprite->visit(renderer, _modelViewTransform, flags);
        } else if (visibleByCamera && !_utf8Text.empty()) {
            draw(renderer, _modelViewTransform, flags);
        }
    };
    if (!_children.empty()) {
        // Both loops rely on sorted children: the first stops at the first non-negative z and the
        // second carries on from the same index.
        sortAllChildren();
        std::size_t i = 0;
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (child->getLocalZOrder() >= 0)
                break;
            child->visit(renderer, _modelViewTransform, flags);
        }
        drawSelf();
        for (; i < _children.size(); ++i)
            _children.at(i)->visit(renderer, _modelViewTransform, flags);
    } else {
        drawSelf();
    }
    ModelViewStack::pop();
}

// Queues the label's glyphs with the renderer; nothing is drawn yet. System-font labels do not
// come here, as `visit()` draws their sprite instead.
void Label::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (_batchNodes.empty() || _lengthOfString < 1)
        return;
    Camera* camera = Camera::getVisitingCamera();
    // The bounds test is repeated only when the transform or the camera changed, or when another
    // camera than the default one is visiting. Otherwise the last result in `_insideBounds` is
    // reused.
    if (camera &&
        (!Camera::isDefaultCameraVisiting() || (flags & VISIT_TRANSFORM_DIRTY) || camera->isViewProjectionUpdated()))
        _insideBounds = Camera::isVisibleInPass(transform, _contentSize);
    else if (!camera && (flags & VISIT_TRANSFORM_DIRTY))
        _insideBounds = true;
    if (!_insideBounds)
        return;
    // A single pass with plain vertex colours can go out as a quad command. TTF text needs colour
    // uniforms and a shadow needs a second pass, so both take the custom command.
    if ((_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP) && !_shadowEnabled) {
        updateLetterTransforms();
        TextureAtlas* atlas = _batchNodes[0]->getTextureAtlas();
        _quadCommand.init(_globalZOrder, atlas->getTexture(), getGLProgramState(), _blendFunc, atlas->getQuads(),
                          atlas->getTotalQuads(), transform, flags);
        renderer->addCommand(&_quadCommand);
        return;
    }
    _customCommand.init(_globalZOrder, transform, flags);
    // The transform is captured by value because the callback runs later, when the renderer works
    // through its queue, and the reference may be gone by then. The label itself is captured as a
    // bare pointer and must still exist at that point.
    _customCommand.func = [this, transform]() { onDraw(transform); };
    renderer->addCommand(&_customCommand);
}

// Lets letters that have sprites of their own bring their changes in before the atlas quads are
// read, so it runs ahead of the drawing in each pass.
void Label::updateLetterTransforms()
{
    for (auto& entry : _letters)
        entry.second->updateTransform();
}

void Label::drawAllBatches()
{
    for (SpriteBatchNode* batch : _batchNodes)
        batch->getTextureAtlas()->drawQuads();
}

// Runs when the renderer reaches the custom command: the shadow first, then the text over it. TTF
// colours are passed as uniforms, while the other types carry them in the vertices.
void Label::onDraw(const Mat4& transform)
{
    GLProgram* program = getGLProgram();
    if (!program)
        return;
    program->use();
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    if (_shadowEnabled)
        onDrawShadow(program, _boldEnabled ? _textColorF : _shadowColor4F);
    // Must follow the shadow pass, which leaves `_shadowTransform` in the program's matrices.
    program->setUniformsForBuiltins(transform);
    updateLetterTransforms();
    if (_currentLabelType == LabelType::TTF) {
        switch (_currLabelEffect) {
        case LabelEffect::OUTLINE:
            // The outline band first, then the text on top of it.
            program->setUniformLocationWith1i(_uniformEffectType, 1);
            program->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g, _effectColorF.b,
                                              _effectColorF.a);
            drawAllBatches();
            // The outline program draws in steps chosen by this uniform: 1 for the band, 0 for the
            // text and, in `onDrawShadow()`, 2 for the shadow. The text step itself is the shared
            // draw call at the end.
            program->setUniformLocationWith1i(_uniformEffectType, 0);
            program->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                              _textColorF.a);
            break;
        case LabelEffect::GLOW:
            program->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g, _effectColorF.b,
                                              _effectColorF.a);
            program->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                              _textColorF.a);
            break;
        case LabelEffect::NORMAL:
            program->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                              _textColorF.a);
            break;
        default:
            break;
        }
    }
    drawAllBatches();
}

// Draws the glyphs once more under `_shadowTransform`. It leaves changed uniforms and matrices
// behind, which `onDraw()` sets again for the text.
void Label::onDrawShadow(GLProgram* program, const Color4F& shadowColor)
{
    if (_currentLabelType == LabelType::TTF) {
        if (_currLabelEffect == LabelEffect::OUTLINE) {
            program->setUniformLocationWith1i(_uniformEffectType, 2);
            program->setUniformLocationWith4f(_uniformEffectColor, shadowColor.r, shadowColor.g, shadowColor.b,
                                              shadowColor.a);
        } else {
            program->setUniformLocationWith4f(_uniformTextColor, shadowColor.r, shadowColor.g, shadowColor.b,
                                              shadowColor.a);
            // The glow takes the shadow colour as well; otherwise the shadow would carry a halo in
            // the glow's colour.
            if (_currLabelEffect == LabelEffect::GLOW)
                program->setUniformLocationWith4f(_uniformEffectColor, shadowColor.r, shadowColor.g, shadowColor.b,
                                                  shadowColor.a);
        }
        program->setUniformsForBuiltins(_shadowTransform);
        updateLetterTransforms();
        drawAllBatches();
        return;
    }
    // These types have no colour uniform, so the vertices are recoloured for this one draw. Colour
    // and opacity are saved first and restored afterwards, with `updateColor()` after each change
    // to write them into the quads.
    const Color3B realColor = _realColor;
    const std::uint8_t displayedOpacity = _displayedOpacity;
    _displayedOpacity = static_cast<std::uint8_t>(shadowColor.a * 255);
    Node::setColor(Color3B(static_cast<std::uint8_t>(shadowColor.r * 255),
                           static_cast<std::uint8_t>(shadowColor.g * 255),
                           static_cast<std::uint8_t>(shadowColor.b * 255)));
    updateColor();
    program->setUniformsForBuiltins(_shadowTransform);
    updateLetterTransforms();
    drawAllBatches();
    _displayedOpacity = displayedOpacity;
    Node::setColor(realColor);
    updateColor();
}

// --- colour ----------------------------------------------------------------------------------------

void Label::updateColor()
{
    if (_batchNodes.empty())
        return;
    const Color4B color = labelQuadColor(_displayedColor, _displayedOpacity, _isOpacityModifyRGB);
    for (SpriteBatchNode* batch : _batchNodes) {
        TextureAtlas* atlas = batch->getTextureAtlas();
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        for (ssize_t i = 0; i < atlas->getTotalQuads(); ++i)
            quads[i].bl.colors = quads[i].br.colors = quads[i].tl.colors = quads[i].tr.colors = color;
    }
}

void Label::updateDisplayedColor(const Color3B& parentColor)
{
    Node::updateDisplayedColor(parentColor);
    if (_textSprite)
        _textSprite->updateDisplayedColor(_displayedColor);
    if (_shadowNode)
        _shadowNode->updateDisplayedColor(_displayedColor);
    // `drawTextUnderline()` draws its lines with the colour of that moment, so a new tint needs a
    // redraw.
    if (_underlineNode)
        _contentDirty = true;
    // The letters are children: through the node's own tint, which cuts a
    // loop of control parts running through a letter.
    for (auto& entry : _letters)
        cascadeColorTo(entry.second, _displayedColor);
}

// Passes the opacity on to the two sprites, which are not children, and to the letters. The
// underline is not redrawn, as its alpha is fixed at 1.
void Label::updateDisplayedOpacity(std::uint8_t parentOpacity)
{
    Node::updateDisplayedOpacity(parentOpacity);
    if (_textSprite) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode)
            _shadowNode->updateDisplayedOpacity(_displayedOpacity);
    }
    for (auto& entry : _letters)
        cascadeOpacityTo(entry.second, _displayedOpacity);
}

// Text and shadow sprites are held outside the child list, so the mask has to be handed to them
// explicitly even when `applyChildren` is set.
void Label::setCameraMask(std::uint16_t mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    if (_textSprite)
        _textSprite->setCameraMask(mask, applyChildren);
    if (_shadowNode)
        _shadowNode->setCameraMask(mask, applyChildren);
}

void Label::setGlobalZOrder(float globalZOrder)
{
    Node::setGlobalZOrder(globalZOrder);
    // The sprites issue their own draw commands, so they need the same global order or they would
    // be sorted apart from the label.
    if (_textSprite) {
        _textSprite->setGlobalZOrder(globalZOrder);
        if (_shadowNode)
            _shadowNode->setGlobalZOrder(globalZOrder);
    }
}

} // namespace e2d
