/*
 * Draws two still pictures in place of the live scenes and fades one over the other. On entering,
 * capture renders the incoming and then the outgoing scene into textures, which are stacked in one
 * transparent layer with the outgoing picture on top. Fading that picture to zero ends in the
 * scene swap and finish, in that order. If the layer or a picture is missing, the same two calls
 * run at once.
 */
#include "2d/transitions/TransitionCrossFade.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/Sequence.h"
#include "2d/core/Director.h"
#include "2d/draw/RenderTexture.h"
#include "2d/layers/LayerColor.h"
#include "2d/motion/FadeTo.h"
#include "2d/sprites/Sprite.h"
#include "2d/transitions/TransitionFade.h"
#include "base/Log.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionCrossFade(),
                            [&](TransitionCrossFade* made) { return made->initWithDuration(duration, scene); });
}

// Stays empty so the live scenes are not painted as well; the pictures are drawn as children of
// this node.
void TransitionCrossFade::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, std::uint32_t /*flags*/) {}

// Drawing the scene between begin and end sends it into the texture instead of the window. The
// texture and its sprite are both centred so the picture covers the window exactly.
RenderTexture* TransitionCrossFade::capture(Scene* scene)
{
    const Size& size = Director::getInstance()->getWinSize();
    RenderTexture* texture = RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                                                   Texture2D::PixelFormat::RGBA8888, 0x88F0);
    if (!texture)
        return nullptr;
    texture->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
    texture->setPosition(size.width / 2, size.height / 2);
    texture->setAnchorPoint(Vec2(0.5f, 0.5f));
    texture->begin();
    scene->visit();
    texture->end();
    return texture;
}

void TransitionCrossFade::onEnter()
{
    TransitionScene::onEnter();
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 0));
    RenderTexture* inTexture = capture(_inScene);
    RenderTexture* outTexture = inTexture ? capture(_outScene) : nullptr;
    if (!layer || !inTexture || !outTexture) {
        // Nothing could end the transition otherwise, and events would stay
        // off: hand over to the incoming scene straight away.
        log("TransitionCrossFade: the scenes could not be captured; switching without the fade");
        hideOutShowIn();
        finish();
        return;
    }
    // The incoming picture replaces whatever is beneath it, while the outgoing one lets the
    // incoming through as its alpha drops: at alpha 0.25, three quarters of the incoming colour
    // remains.
    inTexture->getSprite()->setBlendFunc(BlendFunc{GL_ONE, GL_ZERO});
    outTexture->getSprite()->setBlendFunc(BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    layer->addChild(inTexture);
    layer->addChild(outTexture);
    inTexture->getSprite()->setOpacity(255);
    outTexture->getSprite()->setOpacity(255);
    outTexture->getSprite()->runAction(Sequence::create(FadeTo::create(_duration, 0),
                                                        CallFunc::create([this] { hideOutShowIn(); }),
                                                        CallFunc::create([this] { finish(); }), nullptr));
    addChild(layer, 2, TransitionFade::kSceneFade);
}

void TransitionCrossFade::onExit()
{
    removeChildByTag(TransitionFade::kSceneFade, false);
    TransitionScene::onExit();
}

} // namespace e2d
