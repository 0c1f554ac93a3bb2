/*
 * Drives ParticleSystem by hand: a test sets the emitter up, calls update() with chosen time steps
 * and checks counts, positions, state or parent links. Later tests write property lists into the
 * fixture's file tree, load them with create() and check fields, textures and log lines. Many
 * steps are binary fractions such as 0.125, so the products of rate and time come out exact and
 * counts can be compared without tolerance.
 */
#include "2d/particles/ParticleFixture.h"

#include "2d/core/Scene.h"
#include "2d/core/TextureCache.h"
#include "fuzz/2d/ParticleListFuzz.h"
#include "renderer/Texture2D.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace e2d {
namespace {

using test::ParticleFixture;
using test::ProbeParticles;

class ParticleSystemTest : public ParticleFixture {};

TEST_F(ParticleSystemTest, EmissionCountsFollowTheRateOverHandDrivenSteps)
{
    // The third row shows that fractions carry over: 4 a second for 0.125 seconds is half a
    // particle, so the counts run 0, 1, 1, 2. The fourth asks for 100 a step and stops at the
    // total of 5.
    struct Case {
        const char* label;
        int total;
        float rate;
        float dt;
        std::vector<int> counts; // after each step
    } cases[] = {
        {"one per step", 50, 8, 0.125f, {1, 2, 3, 4}},
        {"four per step", 50, 8, 0.5f, {4, 8, 12, 16}},
        {"half a particle per step", 50, 4, 0.125f, {0, 1, 1, 2}},
        {"capped by the total", 5, 100, 1.0f, {5, 5, 5}},
        {"rate zero emits nothing", 5, 0, 1.0f, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ProbeParticles* system = ProbeParticles::make(c.total);
        ASSERT_NE(system, nullptr);
        system->makeQuiet();
        system->setEmissionRate(c.rate);
        for (int expected : c.counts) {
            system->update(c.dt);
            EXPECT_EQ(system->getParticleCount(), expected);
        }
        EXPECT_EQ(system->isFull(), system->getParticleCount() == c.total);
        // A rate of zero also holds the clock: after two steps of a second elapsed() is still 0.
        if (c.rate == 0) {
            EXPECT_EQ(system->elapsed(), 0.0f);
        }
    }
}

TEST_F(ParticleSystemTest, SeedingTheRandomSourceRepeatsARun)
{
    // Plays one seeded run and returns x, y and remaining life of the live particles in slot
    // order, so whole runs compare as vectors.
    auto run = [](unsigned seed) {
        std::srand(seed);
        ProbeParticles* system = ProbeParticles::make(40);
        system->makeQuiet();
        system->setEmissionRate(16);
        system->setLifeVar(50);
        system->setPosVar(Vec2(30, 30));
        system->setSpeed(10);
        system->setSpeedVar(10);
        system->setAngleVar(180);
        for (int i = 0; i < 5; ++i)
            system->update(0.25f);
        std::vector<float> state;
        for (int i = 0; i < system->getParticleCount(); ++i) {
            state.push_back(system->data().posx[i]);
            state.push_back(system->data().posy[i]);
            state.push_back(system->data().timeToLive[i]);
        }
        return state;
    };
    const std::vector<float> first = run(11);
    EXPECT_EQ(first.size(), 20u * 3);
    EXPECT_EQ(run(11), first);
    EXPECT_NE(run(12), first);
    // Every draw lies in [-1, 1): positions stay inside the variance box.
    for (std::size_t i = 0; i < first.size(); i += 3) {
        // The start offset is at most 30. The fastest particle moves at 10 + 10 = 20 for no more
        // than 1.25 seconds, which adds 25, so the bound is 55.
        EXPECT_LE(std::fabs(first[i]), 30.0f + 10.0f * 1.25f * 2);
        EXPECT_GE(first[i + 2], 0.0f);
    }
}

TEST_F(ParticleSystemTest, GravityModeMovesByFixedSteps)
{
    // Velocity is advanced before position. In the first row, steps of 0.5 take the fall speed to
    // -5 and then -10, so y goes to -2.5 and -7.5, while x gains 5 a step. In the radial row the
    // speed becomes 2 and then 4, moving x from 10 to 11 and 13. The flipped row mirrors the whole
    // move, x included.
    struct Case {
        const char* label;
        Vec2 gravity;
        float speed;
        float radial;
        float tangential;
        Vec2 source;
        int yFlip;
        Vec2 expected; // after two steps of 0.5 s
    } cases[] = {
        {"gravity and speed", Vec2(0, -10), 10, 0, 0, Vec2(0, 0), 1, Vec2(10, -7.5f)},
        {"mirrored by the y flip", Vec2(0, -10), 10, 0, 0, Vec2(0, 0), -1, Vec2(-10, 7.5f)},
        {"radial acceleration pushes outwards", Vec2(0, 0), 0, 4, 0, Vec2(10, 0), 1, Vec2(13, 0)},
        {"tangential acceleration turns", Vec2(0, 0), 0, 0, 4, Vec2(10, 0), 1, Vec2(9.90f, 2.995f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ProbeParticles* system = ProbeParticles::make(1);
        system->makeQuiet();
        system->setGravity(c.gravity);
        system->setSpeed(c.speed);
        system->setAngle(0);
        system->setRadialAccel(c.radial);
        system->setTangentialAccel(c.tangential);
        // Radial and tangential acceleration take their direction from the particle's offset to
        // the origin, so those rows need a source away from it.
        system->setSourcePosition(c.source);
        if (c.yFlip == -1) {
            // The flip is read from a property list, and loading one sets the system up anew.
            // makeQuiet, gravity and speed therefore have to be applied again after it.
            ValueMap list;
            list["maxParticles"] = 1;
            list["yCoordFlipped"] = -1;
            list["particleLifespan"] = 100;
            ASSERT_TRUE(system->initWithDictionary(list));
            system->makeQuiet();
            system->setGravity(c.gravity);
            system->setSpeed(c.speed);
        }
        system->addParticles(1);
        system->update(0.5f);
        system->update(0.5f);
        EXPECT_NEAR(system->data().posx[0], c.expected.x, 0.05f);
        EXPECT_NEAR(system->data().posy[0], c.expected.y, 0.05f);
    }
}

TEST_F(ParticleSystemTest, RotationFollowsDirectionWhenAsked)
{
    ProbeParticles* system = ProbeParticles::make(1);
    system->makeQuiet();
    system->setSpeed(5);
    // The emission angle counts counter-clockwise and the rotation clockwise, so flying straight
    // up at 90 gives a rotation of -90.
    system->setAngle(90);
    system->setRotationIsDir(true);
    system->addParticles(1);
    EXPECT_NEAR(system->data().rotation[0], -90.0f, 1e-3f);
}

TEST_F(ParticleSystemTest, RadiusModeOrbitsTheOrigin)
{
    // Over one second the angle turns by 90 degrees and the radius covers a tenth of the way from
    // 10 to 20, as the life is 10, giving 11. The orbit is laid out from the negated cosine and
    // sine, so the particle is at (0, -11).
    struct Case {
        const char* label;
        float endRadius;
        int yFlip;
        Vec2 expected; // after one step of 1 s
    } cases[] = {
        {"radius grows towards the end radius", 20, 1, Vec2(0, -11)},
        {"end radius -1 keeps the radius", -1, 1, Vec2(0, -10)},
        {"y flip mirrors y only", 20, -1, Vec2(0, 11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ValueMap list;
        list["maxParticles"] = 1;
        list["emitterType"] = 1;
        list["maxRadius"] = 10;
        // maxRadius is the radius at birth and minRadius the one at the end of life, so 20 here
        // lies above a maxRadius of 10 and the orbit widens.
        list["minRadius"] = c.endRadius;
        list["rotatePerSecond"] = 90;
        list["particleLifespan"] = 10;
        list["startParticleSize"] = 4;
        list["finishParticleSize"] = -1;
        if (c.yFlip == -1)
            list["yCoordFlipped"] = -1;
        ProbeParticles* system = ProbeParticles::make(1);
        ASSERT_TRUE(system->initWithDictionary(list));
        EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::RADIUS);
        system->setEmissionRate(0);
        system->addParticles(1);
        system->update(1.0f);
        EXPECT_NEAR(system->data().posx[0], c.expected.x, 1e-3f);
        EXPECT_NEAR(system->data().posy[0], c.expected.y, 1e-3f);
        EXPECT_FLOAT_EQ(system->data().size[0], 4.0f);
    }
}

TEST_F(ParticleSystemTest, ExpiredParticlesAreRemovedAndTheLastMovesIntoTheirPlace)
{
    // A freed slot takes the last particle, so order is not kept: with lives {0, 1, 1} the
    // survivors read 2, 1. The last one may be dead as well, as in the third row, and must be
    // dropped and not moved in.
    struct Case {
        const char* label;
        std::vector<float> lives;
        std::vector<float> xsAfter; // the source x of the survivors, in order
    } cases[] = {
        {"the last expires", {1, 1, 0.1f}, {0, 1}},
        {"the middle expires", {1, 0.1f, 1}, {0, 2}},
        {"the first and last expire", {0.1f, 1, 0.1f}, {1}},
        {"all expire", {0.1f, 0.1f, 0.1f}, {}},
        {"a life of zero goes before it moves", {0, 1, 1}, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ProbeParticles* system = ProbeParticles::make(3);
        system->makeQuiet();
        system->addParticles(3);
        for (int i = 0; i < 3; ++i) {
            system->data().timeToLive[i] = c.lives[i];
            // x serves as a name tag: nothing moves in a quiet system, so posx tells which of the
            // original particles sits in a slot.
            system->data().posx[i] = static_cast<float>(i);
        }
        system->update(0.5f);
        ASSERT_EQ(system->getParticleCount(), static_cast<int>(c.xsAfter.size()));
        for (std::size_t i = 0; i < c.xsAfter.size(); ++i)
            EXPECT_EQ(system->data().posx[i], c.xsAfter[i]);
    }
}

TEST_F(ParticleSystemTest, StartStopPauseAndDuration)
{
    ProbeParticles* system = ProbeParticles::make(100);
    system->makeQuiet();
    system->setEmissionRate(8);

    // Paused: nothing is added, and resuming brings no burst.
    system->pauseEmissions();
    system->addParticles(10);
    system->update(1.0f);
    EXPECT_EQ(system->getParticleCount(), 0);
    system->resumeEmissions();
    system->update(0.125f);
    EXPECT_EQ(system->getParticleCount(), 1);

    // start: every live particle dies at the next update; emission restarts.
    system->update(0.375f);
    EXPECT_EQ(system->getParticleCount(), 4);
    system->start();
    EXPECT_TRUE(system->isActive());
    // With no emission and a step of zero, neither new particles nor passing time can explain the
    // count: the old ones go because start() ended their lives.
    system->setEmissionRate(0);
    system->update(0.0f);
    EXPECT_EQ(system->getParticleCount(), 0);

    // A duration of 0.1 stops after the first frame past it.
    system->setEmissionRate(8);
    system->setDuration(0.1f);
    system->start();
    system->update(0.0625f);
    EXPECT_TRUE(system->isActive());
    system->update(0.0625f);
    EXPECT_FALSE(system->isActive());
    // Two steps add up to 0.125, yet the clock reads 0.1: stopping sets it to the duration.
    EXPECT_FLOAT_EQ(system->elapsed(), 0.1f);

    // Duration left at 0: the first update emits and stops at once.
    ParticleSystem* plain = ParticleSystem::createWithTotalParticles(10);
    plain->setLife(5);
    plain->setEmissionRate(8);
    plain->update(0.5f);
    // Emission comes before the duration check, so 0.5 seconds at 8 a second still yield four
    // particles in the update that stops the system.
    EXPECT_EQ(plain->getParticleCount(), 4);
    EXPECT_FALSE(plain->isActive());

    // Asking for more than the room is cut to it, with a log line.
    ProbeParticles* small = ProbeParticles::make(3);
    small->makeQuiet();
    small->addParticles(10);
    EXPECT_EQ(small->getParticleCount(), 3);
    EXPECT_TRUE(loggedContaining("cut to the 3 free slots"));
    small->addParticles(-4);
    EXPECT_EQ(small->getParticleCount(), 3);
    EXPECT_TRUE(loggedContaining("count -4 refused"));
}

TEST_F(ParticleSystemTest, AutoRemoveTakesTheSystemOffItsParentWhenTheLastParticleDies)
{
    Node* parent = Node::create();
    ProbeParticles* system = ProbeParticles::make(3);
    system->makeQuiet();
    system->setLife(0.5f);
    system->setEmissionRate(64);
    system->setDuration(0.01f);
    system->setAutoRemoveOnFinish(true);
    parent->addChild(system);
    // The update drops the parent's reference, so this one keeps the pointer usable for the
    // checks; release() below balances it.
    system->retain();

    // 64 a second for 1/32 second makes two particles, and the duration of 0.01 is over at once.
    // With a life of 0.5 they outlast the first step of 0.3 and die in the second, which is when
    // the parent must go.
    system->update(1.0f / 32);
    EXPECT_EQ(system->getParticleCount(), 2);
    EXPECT_FALSE(system->isActive());
    system->update(0.3f);
    EXPECT_EQ(system->getParent(), parent);
    system->update(0.3f);
    EXPECT_EQ(system->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    system->release();

    // Without the flag the node stays, inactive and empty.
    ProbeParticles* kept = ProbeParticles::make(3);
    kept->makeQuiet();
    kept->setLife(0.5f);
    kept->addParticles(1);
    parent->addChild(kept);
    kept->update(1.0f);
    EXPECT_EQ(kept->getParticleCount(), 0);
    EXPECT_EQ(kept->getParent(), parent);
}

TEST_F(ParticleSystemTest, AutoRemoveOnStageLeavesTheSceneInItsOwnUpdate)
{
    // Nothing here retains the system, unlike in the test above, so the pointer is not used once
    // the frame is drawn; the checks go through the scene's children.
    ProbeParticles* system = ProbeParticles::make(4);
    system->makeQuiet();
    system->setLife(0.05f);
    system->setEmissionRate(1000);
    system->setDuration(0.01f);
    system->setAutoRemoveOnFinish(true);
    drawOneFrame({system});
    Scene* scene = director->getRunningScene();
    ASSERT_NE(scene, nullptr);
    // Only the scene holds the system (beside the scene's own camera): it
    // goes away inside its update.
    const std::size_t before = scene->getChildrenCount();
    for (int frame = 0; frame < 30 && scene->getChildrenCount() == before; ++frame)
        runFrames(1);
    EXPECT_EQ(scene->getChildrenCount(), before - 1);
    for (Node* child : scene->getChildren())
        EXPECT_EQ(dynamic_cast<ParticleSystem*>(child), nullptr);
}

TEST_F(ParticleSystemTest, SystemsOnStageAreListed)
{
    const std::size_t before = ParticleSystem::getAllParticleSystems().size();
    ProbeParticles* system = ProbeParticles::make(4);
    Scene* scene = Scene::create();
    scene->addChild(system);
    director->runWithScene(scene);
    runFrames(1);
    EXPECT_EQ(ParticleSystem::getAllParticleSystems().size(), before + 1);
    scene->removeChild(system);
    EXPECT_EQ(ParticleSystem::getAllParticleSystems().size(), before);
}

// --- the property list ----------------------------------------------------------

TEST_F(ParticleSystemTest, GravityListFillsTheFields)
{
    writePlist("fx/fire.plist", gravityList(120));
    ParticleSystem* system = ParticleSystem::create("fx/fire.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 120);
    EXPECT_FLOAT_EQ(system->getAngle(), 90);
    EXPECT_FLOAT_EQ(system->getDuration(), -1);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ADDITIVE);
    EXPECT_FLOAT_EQ(system->getStartColor().g, 0.5f);
    EXPECT_FLOAT_EQ(system->getEndColor().a, 0.0f);
    EXPECT_FLOAT_EQ(system->getEndSize(), -1);
    EXPECT_EQ(system->getPosition(), Vec2(40, 30));
    EXPECT_EQ(system->getSourcePosition(), Vec2(0, 0));
    EXPECT_EQ(system->getPosVar(), Vec2(5, 0));
    EXPECT_EQ(system->getGravity(), Vec2(0, -50));
    EXPECT_FLOAT_EQ(system->getSpeedVar(), 6);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 60);
    EXPECT_EQ(system->getYFlip(), 1);
    // Without a texture from the list the system still loads and has none, not the shared default
    // of the ready-made effects.
    EXPECT_EQ(system->getTexture(), nullptr);
    EXPECT_NE(system->getResourceFile().find("fx/fire.plist"), std::string::npos);
}

TEST_F(ParticleSystemTest, ListEntriesAreReadOrRefused)
{
    // loads separates two outcomes. A bad emitter type, particle count or embedded image makes
    // create() return null; a bad flip, number, blend factor or texture name is logged and the
    // rest of the list is used. The oversized row is a run of zeros, which compresses to very
    // little, so the limit has to apply to the inflated bytes.
    struct Case {
        const char* label;
        std::string body;
        bool loads;
        const char* logLine; // expected in the log, or null
    } cases[] = {
        {"emitter type 2", gravityList(10) + integer("emitterType", 2), false, "\"emitterType\" 2 refused"},
        {"too many particles", gravityList(100000), false, "\"maxParticles\" 100000 refused"},
        {"negative particles", gravityList(-1), false, "\"maxParticles\" -1 refused"},
        {"odd y flip", gravityList(10) + integer("yCoordFlipped", 5), true, "\"yCoordFlipped\" 5 refused"},
        {"not a number", gravityList(10) + str("angleVariance", "nan"), true, "\"angleVariance\" refused"},
        {"bad blend factor", gravityList(10) + integer("blendFuncSource", 12345), true, "blend factors"},
        {"broken Base64", gravityList(10) + str("textureImageData", "@@@@"), false, "not Base64"},
        {"not compressed", gravityList(10) + str("textureImageData", base64({1, 2, 3, 4, 5, 6})), false,
         "compressed data"},
        {"not an image", gravityList(10) + str("textureImageData", base64(fixtures::gzip({1, 2, 3, 4}))), false,
         "does not decode"},
        {"inflates too far",
         gravityList(10) + str("textureImageData", base64(fixtures::gzip(fixtures::Bytes(
                                                       ParticleSystem::kMaxEmbeddedImageBytes + 1024, 0)))),
         false, "size limit"},
        {"climbing texture name", gravityList(10) + str("textureFileName", "../../secret.png"), true,
         "leaves the resource folders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this, a line logged by an earlier row could satisfy the check.
        logCapture->clear();
        writePlist("case.plist", c.body);
        ParticleSystem* system = ParticleSystem::create("case.plist");
        EXPECT_EQ(system != nullptr, c.loads);
        if (c.logLine) {
            EXPECT_TRUE(loggedContaining(c.logLine)) << c.logLine;
        }
    }
    // The refused y flip and number fall back to their defaults.
    writePlist("flip.plist", gravityList(10) + integer("yCoordFlipped", 5) + str("angle", "inf"));
    ParticleSystem* system = ParticleSystem::create("flip.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getYFlip(), 1);
    EXPECT_EQ(system->getAngle(), 0.0f);
    // A missing list gives an empty system.
    system = ParticleSystem::create("nowhere.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 0);
    EXPECT_EQ(system->getYFlip(), 1);
}

TEST_F(ParticleSystemTest, NamedConfigReadsFourKeysAsIntegers)
{
    // With a configName four values are cut to whole numbers: 10.7 to 10, 3.9 to 3, 45.5 to 45 and
    // 770.9 to 770, which with 771 is the non-premultiplied blend. The same entries without the
    // name keep their fractions.
    const std::string radius = integer("maxParticles", 4) + integer("emitterType", 1) + real("maxRadius", 10.7) +
                               real("minRadius", 3.9) + real("rotatePerSecond", 45.5) + real("blendFuncSource", 770.9) +
                               integer("blendFuncDestination", 771);
    writePlist("named.plist", radius + str("configName", "swirl"));
    ParticleSystem* named = ParticleSystem::create("named.plist");
    ASSERT_NE(named, nullptr);
    EXPECT_FLOAT_EQ(named->getStartRadius(), 10);
    EXPECT_FLOAT_EQ(named->getEndRadius(), 3);
    EXPECT_FLOAT_EQ(named->getRotatePerSecond(), 45);
    EXPECT_EQ(named->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);

    writePlist("plain.plist", radius);
    ParticleSystem* plain = ParticleSystem::create("plain.plist");
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->getStartRadius(), 10.7f);
    EXPECT_FLOAT_EQ(plain->getRotatePerSecond(), 45.5f);
}

TEST_F(ParticleSystemTest, TextureNamesResolveAgainstTheListFolder)
{
    writeImage("particles/fire.png", atlasPixels());
    // A texture can be found beside the list by its file name alone: other/fire.png and
    // particles/fire.png in a list under particles both lead to particles/fire.png. A list in the
    // root reaches it through the folder in the name.
    struct Case {
        const char* list;
        const char* textureName;
        const char* loaded; // the file the texture came from
    } cases[] = {
        {"particles/a.plist", "fire.png", "particles/fire.png"},
        {"particles/b.plist", "other/fire.png", "particles/fire.png"},
        {"particles/c.plist", "particles/fire.png", "particles/fire.png"},
        {"d.plist", "particles/fire.png", "particles/fire.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        writePlist(c.list, gravityList(5) + str("textureFileName", c.textureName));
        ParticleSystem* system = ParticleSystem::create(c.list);
        ASSERT_NE(system, nullptr);
        // The cache key is the full path, so equality shows which file was loaded. Two nulls would
        // be equal as well, hence the next check.
        EXPECT_EQ(system->getTexture(), director->getTextureCache()->getTextureForKey(tree.path(c.loaded)));
        EXPECT_NE(system->getTexture(), nullptr);
    }
}

TEST_F(ParticleSystemTest, EmbeddedImageBecomesTheTexture)
{
    writePlist("fx/embedded.plist",
               gravityList(5) + str("textureFileName", "spark.png") + str("textureImageData", embeddedWhiteImage()));
    ParticleSystem* system = ParticleSystem::create("fx/embedded.plist");
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getTexture(), nullptr);
    // The width tells the two sources apart: 8 for the embedded image, 16 for the file on disk.
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 8);
    // The key joins the list's path and the texture's, so images embedded in different lists under
    // one texture name stay apart.
    EXPECT_EQ(director->getTextureCache()->getTextureForKey(system->getResourceFile() + "fx/spark.png"),
              system->getTexture());
    // A named file that exists wins over the embedded image.
    writeImage("fx/spark.png", atlasPixels());
    writePlist("fx/named.plist",
               gravityList(5) + str("textureFileName", "spark.png") + str("textureImageData", embeddedWhiteImage()));
    ParticleSystem* named = ParticleSystem::create("fx/named.plist");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getTexture()->getPixelsWide(), 16);
}

TEST_F(ParticleSystemTest, FuzzCorpusInputsAreReadSafely)
{
    const std::filesystem::path dir = std::filesystem::path(E2D_2D_FUZZ_CORPUS_DIR) / "particle_list";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(runParticleListInput(bytes.data(), bytes.size()), "") << entry.path();
        ++files;
    }
    // Fails when the folder holds fewer than eight inputs; an empty one would otherwise pass
    // without testing anything.
    EXPECT_GE(files, 8);
}

} // namespace
} // namespace e2d
