/*
 * Checks the name labels and blood bars shown above things. Labels are built while things render,
 * limited by a flag shared between things that has to be cleared at the start of a frame. Bars are
 * built by the deferred set-up or by an earlier request, and afterwards follow timers and the hp
 * in the data. The tests set script globals and net values, attach, settle, then render frames or
 * advance the clock and compare nodes, recorded script calls and screen pixels.
 */
#include "LivingThingFixture.h"

#include "2d/draw/ProgressTimer.h"
#include "ui/widgets/LoadingBar.h"
#include "ui/widgets/Text.h"

using namespace livingfx;

namespace {

class SpriteThingNameTest : public LivingThingTest {
protected:
    void SetUp() override
    {
        LivingThingTest::SetUp();
        // Idle passes of 4 s: the frames below never reach an action's end.
        scripts.globals["G_RENDER_TICK"] = Value(1);
    }

    // One frame of the world: the flag cleared, every thing rendered.
    void frame(const std::vector<SpriteThing*>& things)
    {
        // The flag is static and records that some thing has built its label in this frame.
        // Without clearing it, no further label would be built in later frames.
        SpriteThing::clearNameShown();
        for (SpriteThing* t : things)
            t->onRender();
    }

    static int labelled(const std::vector<SpriteThing*>& things)
    {
        int n = 0;
        for (SpriteThing* t : things)
            n += t->getNameLabel() ? 1 : 0;
        return n;
    }

    // Bright pixels (any channel above 200) in a rectangle of world pixels.
    int brightIn(int x0, int y0, int x1, int y1)
    {
        // A frame is drawn first so that the pixels read below show the current nodes.
        runFrames(1);
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // World y grows upwards while pixel() counts rows from the other end, so y = 0
                // reads row kHeight - 1.
                const uint32_t p = pixel(x, test::GLTestContext::kHeight - 1 - y);
                // Red, green and blue sit in the top three bytes; the lowest byte is alpha and is
                // left out, as an opaque black pixel would otherwise count as bright.
                n += ((p >> 24) > 200 || ((p >> 16) & 0xFF) > 200 || ((p >> 8) & 0xFF) > 200) ? 1 : 0;
            }
        return n;
    }
};

TEST_F(SpriteThingNameTest, OneNameLabelIsBuiltPerFrameAndHidingIsNotLimited)
{
    std::vector<SpriteThing*> things;
    for (int i = 0; i < 10; ++i) {
        SvrerData* data = entity("p" + std::to_string(i + 10), 501, i, 2);
        // Key 42 holds the name. The ids run from p10 to p19, clear of p1, which other tests use
        // as the main player's id in the owner key.
        data->setNetValue(42, Value("N" + std::to_string(i)));
        things.push_back(thing("p" + std::to_string(i + 10)));
        things.back()->attach(layer);
    }
    settle(); // the deferred set-up asks every one for its name
    // Ten things compete for one label per frame, so the count equals the frame number and the
    // last label appears in frame 10.
    for (int f = 1; f <= 10; ++f) {
        frame(things);
        EXPECT_EQ(labelled(things), f) << "frame " << f;
    }
    EXPECT_EQ(things[3]->getNameLabel()->getString(), "N3");
    EXPECT_EQ(things[3]->getNameLabel()->getName(), "mNameLabel");
    EXPECT_EQ(things[3]->getThingNameSprite()->getPosition(), Vec2(25, 10));
    EXPECT_EQ(scripts.named("show_player_title").size(), 10u);

    // Removing labels does not use up the frame's allowance: a single frame clears all ten.
    for (SpriteThing* t : things)
        t->updateName(false);
    frame(things);
    EXPECT_EQ(labelled(things), 0);
}

TEST_F(SpriteThingNameTest, NpcLabelsDependOnAStoredEmptyNameImage)
{
    struct Case {
        const char* id;
        bool store, empty;
        bool label;
    };
    for (const Case& c :
         {Case{"n1", true, true, true}, Case{"n2", true, false, false}, Case{"n3", false, false, false}}) {
        SvrerData* data = entity(c.id, 500, 2, 2);
        // Key 66 holds the name image. A stored empty string means there is no image, so a text
        // label is built; if the key was not stored at all, no label appears.
        if (c.store)
            data->setNetValue(66, Value(c.empty ? "" : "name.png"));
        SpriteThing* t = thing(c.id);
        t->attach(layer);
        settle();
        frame({t});
        EXPECT_EQ(t->getNameLabel() != nullptr, c.label) << c.id;
        if (t->getNameLabel()) {
            EXPECT_EQ(t->getNameLabel()->getTextColor(), Color4B(0, 255, 0, 255));
            EXPECT_EQ(t->getNameLabel()->getAnchorPoint(), Vec2(0.5f, 0));
        }
        EXPECT_EQ(scripts.named(std::string("set_npc_name(") + c.id).size(), 1u) << c.id;
        t->detach();
    }
}

TEST_F(SpriteThingNameTest, SecondLineAndHeroColoursAndTheNameReadsBack)
{
    SvrerData* hero = entity("h", 504, 2, 2);
    hero->setNetValue(63, Value("p1"));
    hero->setNetValue(42, Value("HERO"));
    // Key 46 holds the text of the second line, which gets its own label and colour.
    hero->setNetValue(46, Value("guild"));
    SpriteThing* t = thing("h");
    t->attach(layer);
    settle();
    // Measured before the first rendered frame, while no label exists, so that the bright pixels
    // found later can be put down to the name.
    const int before = brightIn(100, 140, 150, 165);
    frame({t});
    ASSERT_NE(t->getNameLabel(), nullptr);
    EXPECT_EQ(t->getNameLabel()->getTextColor(), Color4B(0, 255, 0, 255)) << "the main player's own hero";
    ASSERT_NE(t->getOtherLabel(), nullptr);
    EXPECT_EQ(t->getOtherLabel()->getString(), "guild");
    EXPECT_EQ(t->getOtherLabel()->getPositionY(), 20);
    EXPECT_EQ(t->getOtherLabel()->getTextColor(), Color4B(89, 165, 239, 255));
    EXPECT_EQ(before, 0);
    EXPECT_GT(brightIn(100, 135, 150, 150), 10) << "the name drawn above the cell";

    hero->setNetValue(46, Value(""));
    // An empty second line removes its label instead of leaving a blank one.
    t->refreshOthersName(true);
    EXPECT_EQ(t->getOtherLabel(), nullptr);
}

// Cell (2, 2) with model height 90: the background (60 x 8, grey) is centred
// on (125, 222), the bar (green) and trail (yellow) 56 x 4 across x 97..153.
TEST_F(SpriteThingNameTest, BloodBarShowsHpPercentWithTheTrailAtTheHpBeforeTheLoss)
{
    scripts.globals["G_ShowHeadHp"] = Value(1);
    scripts.globals["G_ShowHeadHpNum"] = Value(1);
    SvrerData* data = entity("a", 501, 2, 2);
    // Key 54 selects the bar mode: 1 comes with the hp number, 2 without it.
    data->setNetValue(54, 1);
    data->setNetValue(14, 70);
    SpriteThing* t = thing("a");
    t->attach(layer);
    settle();
    frame({t});
    // The injury has to be notified before the bar is shown, because it starts the 500 ms hold
    // that the trail waits for.
    t->notifyInjury(500);
    // The hp is already 70 when the loss of 30 is passed in, so the bar shows 70 % and the trail
    // starts at 70 + 30 = 100 %.
    t->showBloodBar(-30, false);
    ASSERT_NE(t->getBloodBg(), nullptr);
    EXPECT_TRUE(t->getBloodBg()->isVisible());
    EXPECT_EQ(t->getBloodBg()->getPosition(), Vec2(25, 90));
    ASSERT_NE(t->getHpLabel(), nullptr);
    EXPECT_EQ(t->getHpLabel()->getPosition(), Vec2(25, 97));
    EXPECT_EQ(t->getBloodBar()->getPosition(), Vec2(30, 3));
    EXPECT_EQ(t->getBloodBar()->getPercent(), 70.0f);
    EXPECT_EQ(t->getBloodTrail()->getPercentage(), 100.0f);
    EXPECT_FALSE(scripts.named("set_hp_text(a").empty());
    EXPECT_FALSE(scripts.named("set_blood_pos(a,501,0)").empty());

    // The green part ends at 97 + 56 * 0.7 = 136.2. So x = 110 is on the bar, 145 is on the trail
    // beyond it, and 96 is on the one-pixel-scale rim of the background, left of 97.
    EXPECT_TRUE(test::GLTestContext::near(drawnAt(110, 221), kGreen)) << std::hex << drawnAt(110, 221);
    EXPECT_TRUE(test::GLTestContext::near(drawnAt(145, 221), kYellow)) << std::hex << drawnAt(145, 221);
    EXPECT_TRUE(test::GLTestContext::near(drawnAt(96, 225), kGrey)) << std::hex << drawnAt(96, 225);

    // The trail waits for the injury hold, then shrinks to 70 % in 0.3 s.
    advance(400);
    EXPECT_EQ(t->getBloodTrail()->getPercentage(), 100.0f);
    // 950 ms have now passed, more than the 500 ms hold plus the 300 ms shrink.
    advance(550);
    EXPECT_NEAR(t->getBloodTrail()->getPercentage(), 70.0f, 0.5f);
    EXPECT_TRUE(test::GLTestContext::near(drawnAt(145, 221), kGrey));
}

TEST_F(SpriteThingNameTest, MonsterBarsNeedSelectionAndHideAfterTenSecondsOrDeath)
{
    scripts.globals["G_ShowHeadHp"] = Value(1);
    SvrerData* data = entity("m", 502, 2, 2);
    data->setNetValue(54, 2);
    SpriteThing* t = thing("m");
    t->attach(layer);
    settle();
    ASSERT_NE(t->getBloodBg(), nullptr);
    EXPECT_EQ(t->getHpLabel(), nullptr) << "mode 2: no hp number";
    EXPECT_FALSE(t->getBloodBg()->isVisible());
    t->showBloodBar(0, false);
    EXPECT_FALSE(t->getBloodBg()->isVisible()) << "not selected";
    t->doSelected(true);
    EXPECT_TRUE(t->isSelected());
    EXPECT_TRUE(t->getBloodBg()->isVisible());
    // The two advances bracket the ten-second limit: 9.9 s is still inside it, 10.2 s is past it.
    // Hiding resets the time of the last showing to -1.
    advance(9900);
    EXPECT_TRUE(t->getBloodBg()->isVisible());
    advance(300);
    EXPECT_FALSE(t->getBloodBg()->isVisible()) << "ten seconds after it was shown";
    EXPECT_EQ(t->getLastBloodShow(), -1);

    t->showBloodBar(0, true);
    EXPECT_TRUE(t->getBloodBg()->isVisible());
    // The data changes without any notification, so the bar has to notice hp 0 by itself, within
    // 150 ms.
    data->setNetValue(14, 0);
    advance(150);
    EXPECT_FALSE(t->getBloodBg()->isVisible()) << "hp 0";

    data->setNetValue(14, 50);
    data->setNetValue(15, 0); // a server's zero maximum
    t->showBloodBar(0, true);
    // 50 hp out of a maximum of 0 has to give 0 % and not a division by zero.
    EXPECT_EQ(t->getBloodBar()->getPercent(), 0.0f);
}

// What happens to the bar between the attach and the deferred set-up that
// builds it: a request made in between holds; with none the bar stays hidden.
TEST_F(SpriteThingNameTest, ABarAskedForBeforeTheSetUpIsBuiltAndKept)
{
    scripts.globals["G_ShowHeadHp"] = Value(1);
    struct Case {
        const char* what;
        int type;
        int ask; // 0 nothing, 1 showBloodBar(0, true), 2 doSelected(true)
        bool shown;
    };
    const Case cases[] = {
        {"monster shown by force", 502, 1, true},
        {"monster selected", 502, 2, true},
        {"monster nobody asked for", 502, 0, false},
        {"other player", 501, 0, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = "t" + std::to_string(n++);
        // n was already raised for the id, so the four things stand in columns 4, 6, 8 and 10 and
        // do not overlap.
        SvrerData* data = entity(id, c.type, 2 + 2 * n, 2);
        data->setNetValue(54, 2);
        SpriteThing* t = thing(id);
        t->attach(layer);
        if (c.ask == 1)
            t->showBloodBar(0, true);
        else if (c.ask == 2)
            t->doSelected(true);
        if (c.ask != 0) {
            // A request does not wait for the deferred set-up: the bar exists and is visible
            // before settle() runs. The set-up must then leave it visible.
            ASSERT_NE(t->getBloodBg(), nullptr) << "built at the request";
            EXPECT_TRUE(t->getBloodBg()->isVisible());
        }
        settle();
        ASSERT_NE(t->getBloodBg(), nullptr);
        EXPECT_EQ(t->getBloodBg()->isVisible(), c.shown) << "after the set-up";
        EXPECT_EQ(t->getBloodBg()->getPosition(), Vec2(25, 90));
    }
}

TEST_F(SpriteThingNameTest, SelectionShowsMonsterNamesAndTheSetUpReportsToTheScripts)
{
    // The listener has to be registered before the set-up runs, since the report comes once,
    // during settle().
    LuaObjectBridge::addLuaEventListener(SpriteThing::kListenerSetupDone, "on_ready");
    SvrerData* data = entity("m", 502, 2, 2);
    data->setNetValue(37, 999);
    SpriteThing* t = thing("m");
    t->attach(layer);
    settle();
    EXPECT_EQ(scripts.named("on_ready"), std::vector<std::string>{"on_ready(m,,)"});
    EXPECT_EQ(t->PAttr(SpriteThing::kPAction), 0) << "idling";
    frame({t});
    EXPECT_EQ(t->getNameLabel(), nullptr) << "key 53 unset: no name without selection";
    t->doSelected(true);
    frame({t});
    ASSERT_NE(t->getNameLabel(), nullptr);
    EXPECT_EQ(t->getNameLabel()->getTextColor(), Color4B(0, 255, 0, 255)) << "the main player's monster";
    EXPECT_EQ(scripts.named("set_monster_name(m").size(), 1u);
    // Clearing the selection takes the label away at the next rendered frame, the same path by
    // which selecting built it.
    t->doSelected(false);
    frame({t});
    EXPECT_EQ(t->getNameLabel(), nullptr);
}

} // namespace
