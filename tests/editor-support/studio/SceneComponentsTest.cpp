// The scene components read from scene file entries in both forms, and
// what they do once attached: attribute values, sounds on the null output,
// content nodes added to and taken off their owner.
#include "editor-support/studio/SceneTestSupport.h"

#include "2d/core/Node.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "2d/sprites/Sprite.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/scene/ComAttribute.h"
#include "editor-support/studio/scene/ComAudio.h"
#include "editor-support/studio/scene/ComRender.h"
#include "editor-support/studio/scene/ComponentSource.h"
#include "fixtures/OlderUiFixtures.h"
#include "fixtures/TmxFixtures.h"
#include "ui/core/Widget.h"

#include <AL/al.h>
#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <memory>

namespace e2d {
namespace {

using test::studio::SceneComponent;

// One component entry in either form, kept alive for serialize.
class Entry {
public:
    // Wraps the component in a root object and points _source at it. In JSON form that is the
    // first element of "components"; in document form it is the array of the entry's child nodes
    // with its count. _source holds only pointers into the other members, so an Entry must live
    // until serialize has returned. If the document cannot be read, _source is left as it was
    // constructed.
    Entry(const SceneComponent& component, bool document)
    {
        test::studio::SceneObject root;
        root.components = {component};
        const std::string json = test::studio::buildSceneJson(root);
        if (!document) {
            // This Parse copies the strings into the document, so the local text may go away when
            // the constructor ends.
            _json.Parse(json.c_str());
            _source.json = &_json["components"][0];
            return;
        }
        _bytes = test::studio::buildSceneDocument(root);
        _loader = std::make_unique<::studio::BinDocLoader>();
        if (!_loader->readDocument(reinterpret_cast<const unsigned char*>(_bytes.data()), _bytes.size()))
            return;
        // The root's components sit at position 15; take the first entry.
        ::studio::stExpBinNode* list = _loader->getRootNode()->getChildren(_loader.get()) + 15;
        ::studio::stExpBinNode* entry = list->getChildren(_loader.get());
        // The fields are the children of the entry node, passed as a pointer to the first one
        // together with their number.
        _source.fields = entry->getChildren(_loader.get());
        _source.fieldCount = entry->getChildCount(_loader.get());
        _source.document = _loader.get();
    }
    ::studio::ComponentSource* source() { return &_source; }

private:
    // Members are destroyed in reverse order, so the loader goes before the bytes it has read.
    // Keep _bytes declared above _loader.
    rapidjson::Document _json;
    std::string _bytes;
    std::unique_ptr<::studio::BinDocLoader> _loader;
    ::studio::ComponentSource _source;
};

// An entry with a class, a path and a resource type; the rest keeps the defaults of
// SceneComponent. Type 0 names a file of its own, while type 1 goes with a sprite sheet, as the
// "sheet frame" case shows.
SceneComponent fileEntry(const std::string& className, const std::string& path, int resourceType = 0)
{
    SceneComponent c;
    c.className = className;
    c.path = path;
    c.resourceType = resourceType;
    return c;
}

class SceneComponentsTest : public test::SceneFixture {};

// Runs the same lookups on both entry forms. A value set in code wins over the file, and the file
// wins over the default passed to the getter.
TEST_F(SceneComponentsTest, AttributesPreferSetValuesThenTheFileThenTheDefault)
{
    tree.write("attr.json", R"({"hp":10,"name":"orc","alive":true,"gone":null,"speed":2.5,"big":1e12})");
    for (bool document : {false, true}) {
        SCOPED_TRACE(document ? "document" : "json");
        Entry entry(fileEntry("CCComAttribute", "attr.json"), document);
        auto* attribute = ::studio::ComAttribute::create();
        ASSERT_TRUE(attribute->serialize(entry.source()));
        // The entry gives no name, so the class name is used.
        EXPECT_EQ(attribute->getName(), "CCComAttribute");
        EXPECT_FLOAT_EQ(attribute->getFloat("hp"), 10.0f);
        // The file holds 2.5, and reading it as an int drops the fraction.
        EXPECT_EQ(attribute->getInt("speed"), 2);
        EXPECT_EQ(attribute->getString("name"), "orc");
        EXPECT_TRUE(attribute->getBool("alive"));
        // A null in the file counts as a value that is there: it reads as 0 and false, and the
        // defaults 5 and true are not used.
        EXPECT_EQ(attribute->getInt("gone", 5), 0);
        EXPECT_FALSE(attribute->getBool("gone", true));
        // A number is not turned into text, so the default comes back.
        EXPECT_EQ(attribute->getString("hp", "none"), "none");
        // 1e12 is far above the largest 32-bit int, about 2.1e9. The getter gives the default 3
        // and does not clamp the value.
        EXPECT_EQ(attribute->getInt("big", 3), 3);
        EXPECT_EQ(attribute->getInt("missing", 7), 7);
        attribute->setInt("hp", 20);
        attribute->setString("name", "troll");
        EXPECT_EQ(attribute->getInt("hp"), 20);
        EXPECT_EQ(attribute->getString("name"), "troll");
        // The key "hp" already holds the int 20 set above; a later set of another type takes its
        // place.
        attribute->setBool("hp", true);
        EXPECT_TRUE(attribute->getBool("hp"));
    }
}

TEST_F(SceneComponentsTest, EntriesThatDoNotCheckAreRefused)
{
    tree.write("attr.json", R"({"hp":10})");
    tree.write("list.json", "[1,2]");
    tree.write("bad.json", "{\"hp\":");
    SceneComponent noFileData = fileEntry("CCComAttribute", "attr.json");
    noFileData.withFileData = false;
    SceneComponent noPath = fileEntry("CCComAttribute", "attr.json");
    noPath.path.reset();
    // attr.json itself is good, so the first three cases fail because of the entry alone. The
    // others fail on the path or on what the file holds: an array, a cut-off object, or a path
    // that climbs out of the folder.
    const struct {
        const char* what;
        SceneComponent entry;
    } cases[] = {
        {"sheet resource", fileEntry("CCComAttribute", "attr.json", 1)},
        {"no file data", noFileData},
        {"no path", noPath},
        {"missing file", fileEntry("CCComAttribute", "nowhere.json")},
        {"not an object", fileEntry("CCComAttribute", "list.json")},
        {"truncated", fileEntry("CCComAttribute", "bad.json")},
        {"escaping path", fileEntry("CCComAttribute", "../attr.json")},
    };
    for (const auto& c : cases)
        for (bool document : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (document ? " (document)" : " (json)"));
            Entry entry(c.entry, document);
            EXPECT_FALSE(::studio::ComAttribute::create()->serialize(entry.source()));
        }
    // A null source is refused as well, with no crash.
    EXPECT_FALSE(::studio::ComAttribute::create()->serialize(nullptr));
    EXPECT_TRUE(loggedLine("not a JSON object"));
}

TEST_F(SceneComponentsTest, BackgroundAudioStartsLoopingWhileReadAndStopsWhenRemoved)
{
    tree.write("music.wav", wav());
    tree.write("fx.wav", wav());
    SceneComponent music = fileEntry("CCBackgroundAudio", "music.wav");
    music.loop = 1;
    music.name = "theme";
    // The document form is used here, with a name and a loop flag in the entry.
    Entry entry(music, true);
    auto* audio = ::studio::ComAudio::create();
    ASSERT_TRUE(audio->serialize(entry.source()));
    EXPECT_EQ(audio->getName(), "theme");
    EXPECT_TRUE(audio->isLoop());
    EXPECT_EQ(audio->getFile(), tree.path("music.wav"));
    // Nothing has called start and the component has no owner yet: reading a background entry is
    // enough to start the music.
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    // An effect of another component keeps playing when this one goes.
    Node* owner = Node::create();
    owner->addComponent(audio);
    auto* other = ::studio::ComAudio::create();
    other->setName("other");
    other->setFile(tree.path("fx.wav").c_str());
    // Looping keeps the effect going, so a short sound that simply ends cannot be mistaken for one
    // that was stopped.
    other->setLoop(true);
    owner->addComponent(other);
    other->start();
    ALint state = 0;
    // Components are removed by name, and "theme" is the name read from the entry.
    owner->removeComponent("theme");
    EXPECT_FALSE(other->isBackgroundMusicPlaying());
    const unsigned int id = other->playEffect();
    // playEffect returns the id of the OpenAL source, so the test can ask OpenAL for the state
    // directly and not rely on the component's own account.
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    owner->removeComponent("other");
    // The id is a plain number, so it can still be queried after the component has left its owner.
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);
}

// Four looping effects are started in turn, by start, playEffect, start and playEffect. stop()
// then leaves the effect of the first playEffect running, because later ones have taken its place
// in the component.
TEST_F(SceneComponentsTest, StartRemembersOnlyTheLastEffect)
{
    tree.write("fx.wav", wav());
    auto* audio = ::studio::ComAudio::create();
    // setFile is never called: the path given to preloadEffect is the one that start and
    // playEffect use.
    audio->preloadEffect(tree.path("fx.wav").c_str());
    audio->setLoop(true);
    audio->start();
    const unsigned int first = audio->playEffect();
    audio->start();
    const unsigned int last = audio->playEffect();
    ASSERT_NE(first, last);
    ALint firstState = 0, lastState = 0;
    audio->stop();
    alGetSourcei(first, AL_SOURCE_STATE, &firstState);
    alGetSourcei(last, AL_SOURCE_STATE, &lastState);
    EXPECT_EQ(firstState, AL_PLAYING);
    // stop() does not reach the earlier effects, and as they loop they would otherwise play on
    // into the next test.
    audio->stopAllEffects();
}

TEST_F(SceneComponentsTest, AudioEntriesByFormAndClass)
{
    tree.write("fx.wav", wav());
    // The two flags are the results expected for each form, since the forms differ. An empty path
    // and an unknown class are refused in JSON but accepted in a document, while a resource type
    // of 1 or none at all is refused in both.
    const struct {
        const char* what;
        SceneComponent entry;
        bool json, document;
    } cases[] = {
        {"effect", fileEntry("CCComAudio", "fx.wav"), true, true},
        {"empty path", fileEntry("CCComAudio", ""), false, true},
        {"other class", fileEntry("CCSomethingAudio", "fx.wav"), false, true},
        {"sheet resource", fileEntry("CCComAudio", "fx.wav", 1), false, false},
        {"no resource type",
         [] {
             // The lambda is called on the spot, so that the type can be removed from the entry
             // within the table's initializer.
             SceneComponent c = fileEntry("CCComAudio", "fx.wav");
             c.resourceType.reset();
             return c;
         }(),
         false, false},
    };
    for (const auto& c : cases)
        for (bool document : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (document ? " (document)" : " (json)"));
            Entry entry(c.entry, document);
            auto* audio = ::studio::ComAudio::create();
            EXPECT_EQ(audio->serialize(entry.source()), document ? c.document : c.json);
        }
    Entry effect(fileEntry("CCComAudio", "fx.wav"), false);
    auto* audio = ::studio::ComAudio::create();
    ASSERT_TRUE(audio->serialize(effect.source()));
    EXPECT_EQ(audio->getName(), "CCComAudio");
    EXPECT_FALSE(audio->isLoop());
    // An entry of class CCComAudio only gets ready to play; unlike CCBackgroundAudio it starts no
    // music when read.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

// Writes a file for the kinds of content under test, then reads each entry in both forms. An
// accepted entry must give a node of the right kind, and a refused one must leave the component
// without a node.
TEST_F(SceneComponentsTest, RenderEntriesMakeTheirContent)
{
    writePlist("sheet.plist",
               dict("frames", dict("red", real("x", 0) + real("y", 0) + real("width", 8) + real("height", 8) +
                                              integer("originalWidth", 8) + integer("originalHeight", 8))) +
                   metadata(0));
    // The sheet's texture is the image named after the sheet.
    writeImage("sheet.png", atlasPixels());
    // The plist puts the source at (40, 30), while the particle case expects position (0, 0), so
    // the component must not keep the position from the file.
    writePlist("fire.plist", integer("maxParticles", 10) + real("duration", -1) + real("particleLifespan", 1) +
                                 real("sourcePositionx", 40) + real("sourcePositiony", 30) + integer("emitterType", 0) +
                                 str("textureFileName", "atlas.png"));
    fixtures::TmxMap map;
    map.width = map.height = 2;
    map.tilesets.push_back(fixtures::TmxTileset());
    map.layers.push_back(fixtures::TmxLayer{"ground", 2, 2, {1, 1, 1, 1}, "", ""});
    tree.write("map.tmx", fixtures::tmx(map));
    writeImage("tiles.png", fixtures::tmxTilesetImage(2, 2, 16));
    test::studio::UiFile ui;
    ui.tree = test::studio::UiWidget{"Panel", R"({"name":"hud","width":50,"height":40})", {}};
    // The same 50 x 40 panel is written as JSON and as a document, so one size check fits both.
    tree.write("hud.json", test::studio::buildUiJson(ui));
    tree.write("hud.csb", test::studio::buildUiDocument(test::studio::buildUiJson(ui), false));
    // The file exists, so the refusal of the jpeg entry is not that of a missing file.
    tree.write("photo.jpg", "not decoded");
    // Real PNG data under a name that does not end in ".png": having it inside the name is enough
    // for the entry to be accepted.
    writeImage("atlas.png.bak", atlasPixels());

    SceneComponent frame = fileEntry("CCSprite", "red", 1);
    frame.plistFile = "sheet.plist";
    // Copied after the sheet has been set, so only the frame name is wrong: sheet.plist has "red"
    // but no "blue".
    SceneComponent missingFrame = frame;
    missingFrame.path = "blue";
    SceneComponent neither = fileEntry("CCSprite", "atlas.png");
    neither.path.reset();
    // kind tests the node that was made, and a null kind means that the entry must be refused.
    // Lambdas without captures convert to the plain function pointer, so they must not capture
    // anything.
    const struct {
        const char* what;
        SceneComponent entry;
        bool (*kind)(Node*);
    } cases[] = {
        {"sprite", fileEntry("CCSprite", "atlas.png"), [](Node* n) { return dynamic_cast<Sprite*>(n) != nullptr; }},
        {"png inside the name", fileEntry("CCSprite", "atlas.png.bak"),
         [](Node* n) { return dynamic_cast<Sprite*>(n) != nullptr; }},
        {"sheet frame", frame,
         [](Node* n) {
             auto* s = dynamic_cast<Sprite*>(n);
             return s && s->getContentSize().width == 8.0f;
         }},
        {"particles at the origin", fileEntry("CCParticleSystemQuad", "fire.plist"),
         [](Node* n) {
             auto* p = dynamic_cast<ParticleSystemQuad*>(n);
             return p && p->getPosition() == Vec2(0, 0);
         }},
        {"tile map", fileEntry("CCTMXTiledMap", "map.tmx"),
         [](Node* n) { return dynamic_cast<TMXTiledMap*>(n) != nullptr; }},
        {"ui file", fileEntry("GUIComponent", "hud.json"),
         [](Node* n) { return dynamic_cast<ui::Widget*>(n) && n->getContentSize() == Size(50, 40); }},
        {"ui document", fileEntry("GUIComponent", "hud.csb"),
         [](Node* n) { return dynamic_cast<ui::Widget*>(n) && n->getContentSize() == Size(50, 40); }},
        {"ui of another form", fileEntry("GUIComponent", "hud.xml"), nullptr},
        {"jpeg", fileEntry("CCSprite", "photo.jpg"), nullptr},
        {"missing file", fileEntry("CCSprite", "nowhere.png"), nullptr},
        {"missing frame", missingFrame, nullptr},
        {"frame of a map", fileEntry("CCTMXTiledMap", "map.tmx", 1), nullptr},
        {"unknown class", fileEntry("CCLabel", "atlas.png"), nullptr},
        {"no path nor sheet", neither, nullptr},
        {"other resource type", fileEntry("CCSprite", "atlas.png", 2), nullptr},
    };
    for (const auto& c : cases)
        for (bool document : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (document ? " (document)" : " (json)"));
            Entry entry(c.entry, document);
            auto* render = ::studio::ComRender::create();
            const bool read = render->serialize(entry.source());
            EXPECT_EQ(read, c.kind != nullptr);
            if (c.kind) {
                // A missing node fails the check and does not crash: dynamic_cast of null gives
                // null, and each kind tests the cast before it uses the node.
                EXPECT_TRUE(c.kind(render->getNode()));
                EXPECT_EQ(render->getName(), c.entry.className);
            } else {
                EXPECT_EQ(render->getNode(), nullptr);
            }
        }
}

TEST_F(SceneComponentsTest, RenderContentJoinsItsOwnerOnceAndLeavesWithTheComponent)
{
    Sprite* sprite = Sprite::create("atlas.png");
    ASSERT_NE(sprite, nullptr);
    // Set before the sprite is attached, to show that joining the owner keeps the z order and does
    // not reset it.
    sprite->setLocalZOrder(3);
    auto* render = ::studio::ComRender::create(sprite, "look");
    EXPECT_EQ(render->getName(), "look");
    Node* owner = Node::create();
    owner->addComponent(render);
    // The content becomes a child as soon as the component is added, without waiting for the owner
    // to enter a scene.
    EXPECT_EQ(sprite->getParent(), owner);
    EXPECT_EQ(sprite->getLocalZOrder(), 3);
    // Entering again by hand must not add the sprite a second time; the count of children stays 1.
    render->onEnter();
    EXPECT_EQ(owner->getChildrenCount(), 1u);
    owner->removeComponent("look");
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_EQ(owner->getChildrenCount(), 0u);

    // Replacing the content releases the old node.
    auto* holder = ::studio::ComRender::create(nullptr, "holder");
    // The manual retains keep both objects alive independently of the autorelease pool while the
    // counts are compared.
    holder->retain();
    Node* first = Node::create();
    first->retain();
    holder->setNode(first);
    // One reference from create, not yet dropped by the pool, one from the retain above and one
    // from the holder make 3. Clearing the holder takes it back to 2.
    EXPECT_EQ(first->getReferenceCount(), 3u);
    holder->setNode(nullptr);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    // Each release pairs with a manual retain above; the reference from create is left to the
    // autorelease pool.
    first->release();
    holder->release();
}

} // namespace
} // namespace e2d
