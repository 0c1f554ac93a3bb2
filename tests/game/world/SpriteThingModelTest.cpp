/*
 * Checks how a thing turns its net values into nodes and pixels. The tests store values in an
 * entity's data, attach the thing to a layer, let settle() run the deferred set-up and, where
 * pixels matter, call onRender() before reading the screen. Attaching builds the sprite tree, the
 * part frames follow from model numbers and the current action, and detaching or deleting takes
 * the tree away again. Cells measure 50 by 34 pixels, so without a map cell (3, 3) lands at (150,
 * 200 - 3 * 34) = (150, 98).
 */
#include "LivingThingFixture.h"
#include "MapFileFixture.h"

#include "world/FrameData.h"
#include "world/SpriteEffectShader.h"

using namespace livingfx;

namespace {

using SpriteThingModelTest = LivingThingTest;

// Types 501 and 999 share the player scale and name size but read different move bases; 500, 508
// and 510 have move base 0 and name size 14. Scales are stored in ten-thousandths, so 8000 gives
// 0.8.
TEST_F(SpriteThingModelTest, TuningValuesComeFromTheScriptGlobalsByType)
{
    scripts.globals["G_AVATAR_PLAYER_SCALE"] = Value(8000);
    // Without its global, type 500 answers scale 0, whereas 508 and 510 answer 1.
    scripts.globals.erase("G_AVATAR_NPC_SCALE");
    scripts.globals["G_OTHER_MOVE_BASE"] = Value(600);
    scripts.globals["G_SELF_MOVE_BASE"] = Value(500);
    scripts.globals["G_PLAYER_NAME_SIZE"] = Value(18);
    scripts.globals["G_OTHER_NAME_SIZE"] = Value("big"); // not a number: 0, so the default
    scripts.globals["G_DIE_RENDER_TICK"] = Value(10);
    struct Case {
        int type;
        int moveBase, nameSize;
        float scale;
    };
    const Case cases[] = {
        {501, 600, 18, 0.8f}, {999, 500, 18, 0.8f}, {500, 0, 14, 0.0f}, {508, 0, 14, 1.0f}, {510, 0, 14, 1.0f},
    };
    for (const Case& c : cases) {
        // release() leaves the raw pointer to the loop body, which deletes it at the end of the
        // pass.
        SvrerData* data = SvrerData::create().release();
        data->setNetValue(2, c.type);
        SpriteThing t(data);
        EXPECT_EQ(t.getMoveBase(), c.moveBase) << c.type;
        EXPECT_EQ(t.getNameSize(), c.nameSize) << c.type;
        EXPECT_FLOAT_EQ(t.getAvatarScale(), c.scale) << c.type;
        EXPECT_EQ(t.getRenderTick(), 25) << "absent: 25 frames a second";
        EXPECT_EQ(t.getDieRenderTick(), 10);
        EXPECT_EQ(t.PAttr(0), c.type);
        delete data;
    }

    SpriteThing* player = attached("a", 501, 2, 2);
    EXPECT_EQ(player->getSprite2()->getScale(), 0.8f);
    // Scaling shifts the inner sprite by half the size lost on a 50 by 34 cell: 50 * (1 - 0.8) / 2
    // = 5 across and -34 * (1 - 0.8) / 2 = -3.4 down.
    EXPECT_NEAR(player->getSprite2()->getPositionX(), 5.0f, 1e-4);
    EXPECT_NEAR(player->getSprite2()->getPositionY(), -3.4f, 1e-4);
    // Index 50 is out of range, so the write is dropped and it reads back as 0. A valid slot
    // accumulates, here 0 + 3.
    player->setPAttr(50, 1);
    player->addPAttr(-1, 1);
    EXPECT_EQ(player->PAttr(50), 0);
    player->addPAttr(7, 3);
    EXPECT_EQ(player->PAttr(7), 3);
}

TEST_F(SpriteThingModelTest, AttachBuildsTheTreeAndReadsOwnershipAndDeath)
{
    SvrerData* npc = entity("npc", 500, 3, 3);
    // Key 27 is the death flag, and its effect on attach depends on the type: the monster is
    // marked and hidden, the NPC is neither.
    npc->setNetValue(27, true);
    SvrerData* monster = entity("mon", 502, 4, 4);
    monster->setNetValue(27, true);
    SvrerData* follower = entity("f1", 511, 5, 5);
    // Key 63 names the owner. Storing an empty string differs from storing nothing: f1 counts as
    // the main player's, f2 does not.
    follower->setNetValue(63, Value(""));
    entity("f2", 511, 5, 6);
    SvrerData* owned = entity("h1", 504, 6, 6);
    owned->setNetValue(63, Value("p1"));
    for (const char* id : {"npc", "mon", "f1", "f2", "h1"})
        thing(id)->attach(layer);

    SpriteThing* n = thing("npc");
    EXPECT_EQ(n->getSprite()->getParent(), layer);
    EXPECT_EQ(n->getSprite()->getPosition(), Vec2(150, 98));
    EXPECT_EQ(n->getSprite2()->getParent(), n->getSprite());
    EXPECT_EQ(n->getThingNameSprite()->getLocalZOrder(), 10);
    EXPECT_EQ(n->getclothSprite(0)->getParent(), n->getSprite2());
    EXPECT_EQ(n->getLoadingSprite()->getLocalZOrder(), -10);
    EXPECT_EQ(n->getLogicPosition(), Vec2(3, 3));
    EXPECT_EQ(n->PAttr(SpriteThing::kPDeathShown), 0) << "a dead NPC is not marked";
    EXPECT_TRUE(n->getSprite()->isVisible());

    EXPECT_EQ(thing("mon")->PAttr(SpriteThing::kPDeathShown), 1);
    EXPECT_FALSE(thing("mon")->getSprite()->isVisible()) << "a dead monster is hidden";
    EXPECT_TRUE(thing("f1")->isMine()) << "empty owner";
    EXPECT_FALSE(thing("f2")->isMine()) << "no owner";
    EXPECT_TRUE(thing("h1")->isMine());
    EXPECT_TRUE(thing("h1")->isHeroMine());

    // Detaching drops the nodes but keeps the thing, so getSprite() is null until a second attach
    // builds a new tree.
    thing("npc")->detach();
    EXPECT_EQ(thing("npc")->getSprite(), nullptr);
    EXPECT_FALSE(thing("npc")->isAttached());
    thing("npc")->attach(layer);
    EXPECT_NE(thing("npc")->getSprite(), nullptr) << "attached again";
}

// The cloth (red) and the weapon (blue) overlap at (135, 105) of a thing on
// cell (2, 2): players draw the cloth over the weapon by their frame index
// while facing down; a thing without a frame index draws the parts in order.
TEST_F(SpriteThingModelTest, PartsAreChosenByModelAndDrawnInFrameIndexOrder)
{
    struct Case {
        int type;
        uint32_t overlap;
    };
    for (const Case& c : {Case{501, kRed}, Case{508, kBlue}}) {
        const std::string id = "t" + std::to_string(c.type);
        SvrerData* data = entity(id, c.type, 2, 2);
        // Key 4 holds the weapon model. A sheet's number is the model times 100 plus the action,
        // so weapon 201 standing still gives 201 * 100 + 0 = 20100.
        data->setNetValue(4, 201);
        SpriteThing* t = thing(id);
        t->attach(layer);
        settle();
        // Rendering puts the loaded cloth in place of the placeholder, so it has to come before
        // the loading and pixel checks.
        t->onRender();
        ASSERT_NE(t->getDressFrame(0), nullptr);
        EXPECT_EQ(t->getDressFrame(0)->BinID(), 10100);
        EXPECT_EQ(t->getDressFrame(1)->BinID(), 20100);
        EXPECT_FALSE(t->isLoadingShown());
        EXPECT_FALSE(t->getLoadingSprite()->isVisible()) << "the placeholder became the hidden shadow";
        EXPECT_TRUE(test::GLTestContext::near(drawnAt(135, 80), kRed)) << c.type << std::hex << drawnAt(135, 80);
        EXPECT_TRUE(test::GLTestContext::near(drawnAt(135, 105), c.overlap)) << c.type;
        EXPECT_TRUE(test::GLTestContext::near(drawnAt(160, 95), 0x000000FFu)) << c.type;
        // Both types stand on the same cell, so the first must leave the layer before the second
        // is drawn.
        t->detach();
    }
}

// Sheet 10101 is model 101 walking and 10202 is model 102 running. When the sheet for the current
// action is absent the other one is used, so the thing still shows a frame.
TEST_F(SpriteThingModelTest, WalkAndRunImagesStandInForEachOther)
{
    SpriteThing* a = attached("a", 501, 2, 2, 101); // walk images only
    SpriteThing* b = attached("b", 501, 4, 4, 102); // run images only
    settle();
    a->notifyRun(2, 3, 2, 0);
    EXPECT_EQ(a->getDressFrame(0)->BinID(), 10101);
    b->notifyWalk(2, 5, 4);
    EXPECT_EQ(b->getDressFrame(0)->BinID(), 10202);
    a->notifyFollowerPos(2, 4, 2);
    EXPECT_EQ(a->getDressFrame(0)->BinID(), 10101) << "follow-move shows the walk images without run ones";
    EXPECT_EQ(a->getFrameCount(), 8u);
}

TEST_F(SpriteThingModelTest, AMissingSheetIsFetchedWhileAFallbackOrNothingShows)
{
    SpriteThing* player = attached("p", 501, 2, 2, 103);
    SpriteThing* monster = attached("m", 502, 6, 2, 103);
    settle();
    // Model 103 standing still needs sheet 103 * 100 + 0 = 10300. While it is missing the player
    // falls back to a default cloth, but the monster has no fallback and its cloth sprite is
    // hidden.
    EXPECT_NE(std::find(downloads.requested.begin(), downloads.requested.end(), "cloth/10300.png"),
              downloads.requested.end());
    ASSERT_NE(player->getDressFrame(0), nullptr);
    EXPECT_EQ(player->getDressFrame(0)->BinID(), 10200000) << "the second default cloth";
    player->onRender();
    EXPECT_TRUE(test::GLTestContext::near(drawnAt(135, 80), kWhite));
    EXPECT_EQ(monster->getDressFrame(0), nullptr);
    EXPECT_FALSE(monster->getclothSprite(0)->isVisible());
}

TEST_F(SpriteThingModelTest, ModelChangesAddAndRemovePartSprites)
{
    SvrerData* data = entity("a", 501, 2, 2);
    SpriteThing* t = thing("a");
    t->attach(layer);
    EXPECT_EQ(t->getclothSprite(1), nullptr);
    data->setNetValue(4, 201);
    data->setNetValue(6, 7);
    // Key 4 fills slot 1 and key 6 fills slot 3 when the change is notified. Slot 3 gets its
    // sprite even though there is no texture for it, and slot 1 loses its sprite once key 4 is
    // back to 0.
    t->notifyModelChange();
    ASSERT_NE(t->getclothSprite(1), nullptr);
    ASSERT_NE(t->getclothSprite(3), nullptr);
    EXPECT_EQ(t->getClothTexture(3), nullptr) << "hat 7 has no frame data";
    data->setNetValue(4, 0);
    t->notifyModelChange();
    EXPECT_EQ(t->getclothSprite(1), nullptr);
    EXPECT_EQ(t->getModelHeight(), 90);
    EXPECT_EQ(t->getclothSprite(5), nullptr);
    EXPECT_EQ(t->getDressFrame(-1), nullptr);
}

TEST_F(SpriteThingModelTest, TouchUsesTheClothRectangleOrItsOpaquePixels)
{
    SvrerData* data = entity("m", 502, 2, 2);
    SpriteThing* t = thing("m");
    t->attach(layer);
    settle();
    t->onRender();
    runFrames(1);
    EXPECT_TRUE(t->handleTouch(Vec2(135, 95)));
    EXPECT_FALSE(t->handleTouch(Vec2(160, 95)));
    EXPECT_TRUE(t->checkTouchThing(Vec2(135, 95))) << "opaque red";
    EXPECT_FALSE(t->checkTouchThing(Vec2(160, 95)));
    data->setNetValue(61, true);
    EXPECT_TRUE(t->handleTouch(Vec2(135, 95)));

    SpriteThing* hero = attached("h", 504, 6, 2);
    settle();
    hero->onRender();
    // This is the monster's touched point moved by four cells, 135 + 4 * 50 = 335, so the point
    // does lie on the cloth and the refusal comes from the type.
    EXPECT_FALSE(hero->handleTouch(Vec2(335, 95))) << "heroes are never touched";
}

} // namespace

namespace {

TEST_F(SpriteThingModelTest, DeletingAnAttachedThingTakesItsNodesAndTimersDown)
{
    SpriteThing* t = attached("a", 501, 2, 2);
    // The step, the 100 ms death delay and the deferred set-up are still pending when the thing is
    // erased, since settle() is not called.
    t->notifyWalk(2, 3, 2);
    t->notifyDead(100);
    sprites.things.erase("a");
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    advance(700); // no move callback, death or deferred set-up reaches the deleted thing

    // A layer torn down before its things.
    Node* other = Node::create();
    // The extra reference lasts until release(), which gives up the test's hold while the thing is
    // still attached. Erasing the thing afterwards must cope with that.
    other->retain();
    SpriteThing* orphan = attached("b", 502, 2, 2);
    orphan->detach();
    orphan->attach(other);
    other->release();
    sprites.things.erase("b");
    advance(100);
}

} // namespace

namespace {

TEST_F(SpriteThingModelTest, SemiTransparentCellsFadeAllButNpcsAndHiddenThings)
{
    mapfx::MapSpec spec = mapfx::mapFromPicture(std::vector<std::string>(10, ".........."));
    spec.cells[2 * 10 + 2] |= 1; // cell (2, 2) is semi-transparent
    const std::string bytes = mapfx::encodeMap(spec);
    tree.write("map/alpha.mapo", bytes);
    // The map is loaded before the things attach, because they take position and opacity from it.
    // Its 10 rows of 34 make it 340 high, so row 2 lies at 340 - 68 = 272.
    store->doChangeMap("m2", "m2", "alpha", 1, 1, 4);
    ASSERT_NE(MapLayerWorldMap::layerOf(store->getMap()), nullptr);

    SpriteThing* player = attached("a", 501, 2, 2);
    SpriteThing* npc = attached("n", 500, 2, 2);
    EXPECT_EQ(player->getSprite()->getPosition(), Vec2(100, 340 - 68));
    // 204 is 80 % of 255. The fade applies to the body while the name stays at 255, and leaving
    // the cell restores the body.
    EXPECT_EQ(player->getSprite()->getOpacity(), 204);
    EXPECT_EQ(player->getThingNameSprite()->getOpacity(), 255);
    EXPECT_EQ(npc->getSprite()->getOpacity(), 255);
    player->notifyForceMove(2, 3, 2);
    EXPECT_EQ(player->getSprite()->getOpacity(), 255);
    player->notifyStatisChange(SpriteThing::kStatusStealth, 1);
    player->notifyForceMove(2, 2, 2);
    EXPECT_EQ(player->getSprite()->getOpacity(), 0) << "stealth keeps its own opacity";
}

} // namespace
