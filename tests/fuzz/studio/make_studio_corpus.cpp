// Writes the seed corpora of the studio fuzz targets from the test fixture
// writers: layouts with every node kind the library reads, nested layouts,
// timelines of every frame kind, text widgets written by their readers from
// the editor's XML, the same layouts as JSON text, binary documents,
// compressed or not, older UI files of both forms and both builders with
// their animations, scene trigger lists in both scene forms, and scene files
// of both forms.
// Run from the repository root: make_studio_corpus tests/fuzz/corpus
#include "fixtures/ArmatureFixtures.h"
#include "fixtures/OlderUiFixtures.h"
#include "fixtures/SceneFixtures.h"
#include "fixtures/SceneTriggerFixtures.h"
#include "fixtures/StudioFixtures.h"

#include "editor-support/studio/CsbLayout_generated.h"
#include "editor-support/studio/reader/TextAtlasReader.h"
#include "editor-support/studio/reader/TextBMFontReader.h"
#include "editor-support/studio/reader/TextFieldReader.h"
#include "editor-support/studio/reader/TextReader.h"

#include <tinyxml2.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace e2d::test::studio;

namespace {

// Binary mode keeps the bytes as they are, zero bytes and line ends included, which the binary
// documents and cut copies need. The folder has to exist beforehand: an ofstream creates the file
// but not its directories.
void write(const std::string& folder, const std::string& name, const std::string& bytes)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << bytes;
}

// Builds the layout that several seeds share: the whole csb, its cut copy and the JSON forms.
// Nodes and timelines are tied by action tag, with the root holding 1 and the sprite records
// holding 2, so a tag changed on a node must change in the timeline list too.
LayoutSpec richLayout()
{
    NodeSpec sprite;
    sprite.className = "Sprite";
    sprite.spritePath = "atlas.png";
    sprite.actionTag = 2;
    sprite.blend = std::make_pair(770, 1);
    // Copied after the tag and blend are set, so both sprite records carry tag 2 and the same
    // blend. The tag 2 timelines below therefore name two nodes, not one.
    NodeSpec framed = sprite;
    framed.resourceType = 1;
    framed.spritePath = "red";
    framed.plistFile = "sheet.plist";
    NodeSpec nested;
    nested.className = "ProjectNode";
    nested.projectFile = "inner.csb";
    nested.innerActionSpeed = 1.0f;
    NodeSpec single;
    single.className = "SingleNode";
    single.layout = LayoutComponentSpec{true, 0.5f, "LeftEdge", "TopEdge", 1, 2};
    // The braces copy the sprite, so a node must be filled in before it is put into a parent;
    // later changes to the local would not reach the tree.
    single.children = {sprite};
    NodeSpec root;
    root.name = "root";
    root.actionTag = 1;
    root.children = {single, framed, nested};
    LayoutSpec layout;
    layout.textures = {"sheet.plist"};
    layout.root = root;
    layout.duration = 20;
    FrameSpec eased = key(0, 1, 2);
    eased.easing = true;
    eased.easingPoints = {{0.2f, 0.1f}, {0.8f, 0.9f}};
    // Frame kinds keep their value in different fields: text for the event and inner action
    // frames, color for CColor, and value for Alpha. The other keys only use the arguments of
    // key().
    FrameSpec event = key(5);
    event.text = "hit";
    FrameSpec inner = key(0);
    inner.text = "-- ALL --";
    FrameSpec color = key(0);
    color.color = {255, 10, 20, 30};
    FrameSpec alpha = key(3);
    alpha.value = 128;
    // Each entry is a property, an action tag and its frames. Tag 1 is the root and tag 2 the
    // sprite records; the ActionValue entry uses 0, which no node here is given explicitly.
    layout.timelines = {{"Position", 1, {eased, key(20, 40, 50)}},
                        {"Scale", 2, {key(0, 1, 1), key(10, 2, 2)}},
                        {"RotationSkew", 2, {key(0), key(10, 45, 45)}},
                        {"AnchorPoint", 1, {key(0, 0.5f, 0.5f)}},
                        {"FrameEvent", 1, {event}},
                        {"ActionValue", 0, {inner}},
                        {"CColor", 2, {color}},
                        {"Alpha", 2, {alpha}},
                        {"ZOrder", 2, {key(4)}},
                        {"VisibleForFrame", 2, {key(0)}},
                        {"BlendFunc", 2, {key(0)}}};
    // The two ranges overlap on purpose of coverage: "all" spans the full duration of 20, while
    // "half" starts at the same frame and ends at 10.
    layout.animations = {{"all", 0, 20}, {"half", 0, 10}};
    return layout;
}

// One record of every widget class with its own table: images of both
// kinds (and missing ones), nine-slice sizes, percents, panel colours and
// the children page and list views take or drop.
LayoutSpec widgetLayout()
{
    // A path with an empty sheet name goes with type 0, and a frame name with its sheet goes with
    // type 1. The missing entry has the same shape as a plain file, so only looking up the path
    // can tell them apart.
    const ResourceSpec file{"atlas.png", "", 0};
    const ResourceSpec frame{"red", "sheet.plist", 1};
    const ResourceSpec missing{"nowhere.png", "", 0};
    // Uses the class name as the node name too, so names repeat where a class does: the tree below
    // has several records called Panel, Button and ImageView. Each record is 40 by 20 and holds
    // its own copy of the spec.
    auto widget = [](const std::string& className, const WidgetSpec& spec) {
        NodeSpec n;
        n.className = className;
        n.name = className;
        n.width = 40;
        n.height = 20;
        n.widget = spec;
        return n;
    };
    WidgetSpec button;
    // The lists are positional, so a missing image still takes up its place. The button has four
    // entries, while the check box and slider have five.
    button.images = {file, frame, missing, missing};
    button.text = "Go";
    button.scale9Enabled = true;
    button.capInsets = RectSpec{1, 1, 2, 2};
    button.scale9Size = SizeSpec{60, 30};
    button.outlineEnabled = true;
    button.outlineColor = ColorSpec{255, 1, 2, 3};
    WidgetSpec box;
    box.images = {file, frame, file, missing, frame};
    box.selectedState = false;
    WidgetSpec bar;
    bar.images = {frame};
    bar.percent = 30;
    bar.direction = 1;
    WidgetSpec slider;
    slider.images = {file, frame, frame, missing, file};
    slider.percent = 70;
    WidgetSpec panel;
    panel.images = {file};
    panel.colorType = 2;
    panel.bgStartColor = ColorSpec{255, 9, 9, 9};
    panel.colorVector = std::make_pair(1.0f, 0.0f);
    // Starts from the finished panel, so the scroll view also carries its image, colour type,
    // start colour and colour vector. Fields set on the panel after this line would not be carried
    // over.
    WidgetSpec scroll = panel;
    scroll.innerSize = SizeSpec{400, 400};
    scroll.direction = 3;
    WidgetSpec list;
    list.directionType = "Vertical";
    list.horizontalType = "Align_Right";
    list.itemMargin = 4;

    NodeSpec pages = widget("PageView", panel);
    pages.children = {widget("Panel", WidgetSpec()), widget("Button", button)};
    NodeSpec items = widget("ListView", list);
    // The second child is a bare NodeSpec that did not go through the helper, so it has no widget
    // spec, unlike the image view beside it.
    items.children = {widget("ImageView", WidgetSpec()), NodeSpec()};
    NodeSpec root = widget("Panel", panel);
    root.children = {widget("Button", button),
                     widget("CheckBox", box),
                     widget("ImageView", WidgetSpec()),
                     widget("LoadingBar", bar),
                     widget("Slider", slider),
                     widget("ScrollView", scroll),
                     pages,
                     items,
                     widget("Widget", WidgetSpec())};
    LayoutSpec layout;
    // Names the same sheet that the frame resource refers to; the two must stay in step.
    layout.textures = {"sheet.plist"};
    layout.root = root;
    return layout;
}

// A layout whose root holds one record of each text widget, their tables
// written by the readers from editor XML.
std::string textWidgetsCsb()
{
    namespace csb = ::studio::csb;
    // Ties the class name stored in the tree to the reader that builds its options and the XML it
    // reads. The name and the reader must agree, since the name is what the finished record
    // carries. The readers come from getInstance() and are not deleted here.
    struct Record {
        const char* className;
        ::studio::NodeReaderProtocol* reader;
        const char* xml;
    } records[] = {
        {"Text", ::studio::TextReader::getInstance(),
         R"(<O Name="t" LabelText="Hi" FontSize="12" AreaWidth="40" AreaHeight="20" OutlineEnabled="True"
              ShadowEnabled="True" IsCustomSize="True"><Size X="40" Y="20" /><OutlineColor R="9" /></O>)"},
        {"TextAtlas", ::studio::TextAtlasReader::getInstance(),
         R"(<O LabelText="012" CharWidth="8" CharHeight="8" StartChar="0"><LabelAtlasFileImage_CNB Path="atlas.png" /></O>)"},
        {"TextBMFont", ::studio::TextBMFontReader::getInstance(),
         R"(<O LabelText="AB" IsLocalized="True"><LabelBMFontFile_CNB Path="ab.fnt" /></O>)"},
        {"TextField", ::studio::TextFieldReader::getInstance(),
         R"(<O PlaceHolderText="?" MaxLengthEnable="True" MaxLengthText="4" PasswordEnable="True" IsLocalized="True" />)"},
    };
    // 1024 is only the starting size; the builder grows as needed. Offsets stay usable across that
    // growth, which is why they can be collected in a vector while later records are still being
    // written.
    flatbuffers::FlatBufferBuilder b(1024);
    std::vector<flatbuffers::Offset<csb::CsbNodeTree>> children;
    for (const Record& r : records) {
        tinyxml2::XMLDocument document;
        document.Parse(r.xml);
        // The options table must be finished before the node table that refers to it, as
        // FlatBuffers does not allow one table to be built inside another. Passing options.o hands
        // over the bare offset, so tables from different readers can go into the one options
        // field.
        const auto options = r.reader->buildOptionsTable(document.RootElement(), &b);
        children.push_back(csb::CreateCsbNodeTree(b, b.CreateString(r.className), 0,
                                                  csb::CreateCsbNodeOptions(b, options.o), b.CreateString("")));
    }
    const auto rootOptions = csb::CreateCsbWidgetOptions(b);
    // The arguments are all evaluated before the table is started, so creating strings and the
    // vector here does not nest them. Their order among themselves is up to the compiler, so the
    // bytes may differ between builds while the tree stays the same.
    const auto root = csb::CreateCsbNodeTree(b, b.CreateString("Node"), b.CreateVector(children),
                                             csb::CreateCsbNodeOptions(b, rootOptions.o), b.CreateString(""));
    // A zero offset leaves its field out, so this root holds the node tree and nothing in the
    // first three fields.
    b.Finish(csb::CreateCsbRoot(b, 0, 0, 0, root));
    // The builder frees its buffer on return, so the bytes are copied out. The length is passed
    // explicitly because the buffer can hold zero bytes, where a C string would end.
    return std::string(reinterpret_cast<const char*>(b.GetBufferPointer()), b.GetSize());
}

} // namespace

// Writes every seed below one folder, given as the only argument; any other argument count prints
// the usage and returns 2. The specs are built once and reused across formats, so the csb and JSON
// seeds describe the same trees, and a change to a shared spec changes several files.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_studio_corpus <corpus folder>\n");
        return 2;
    }
    const std::string csb = std::string(argv[1]) + "/studio_csb";
    const std::string doc = std::string(argv[1]) + "/studio_bindoc";
    const std::string json = std::string(argv[1]) + "/studio_json";

    write(csb, "rich.csb", buildCsb(richLayout()));
    LayoutSpec plain;
    write(csb, "plain.csb", buildCsb(plain));
    LayoutSpec noAction;
    noAction.withAction = false;
    write(csb, "no-action.csb", buildCsb(noAction));
    LayoutSpec deep;
    NodeSpec chain;
    // Each pass puts the chain so far under a new parent. It starts as one node, so after 40
    // passes there are 41 nodes, one inside the other.
    for (int i = 0; i < 40; ++i) {
        NodeSpec parent;
        parent.children = {chain};
        chain = parent;
    }
    deep.root = chain;
    write(csb, "deep.csb", buildCsb(deep));
    LayoutSpec unknown;
    NodeSpec button;
    button.className = "Button";
    // Relies on a default LayoutSpec already having a root. The child has only its class name,
    // Button, and no widget spec.
    unknown.root->children = {button};
    write(csb, "unknown-class.csb", buildCsb(unknown));
    write(csb, "widgets.csb", buildCsb(widgetLayout()));
    write(csb, "text-widgets.csb", textWidgetsCsb());
    const std::string rich = buildCsb(richLayout());
    // Keeps the front half, rounded down: 1001 bytes would become 500. The start stays intact, so
    // reading gets under way before it meets the cut.
    write(csb, "truncated.csb", rich.substr(0, rich.size() / 2));
    // Shared subtables: nodes, timelines and key frames listed many times.
    write(csb, "shared-subtables.csb", buildSharedCsb(3, 3));

    write(json, "rich.json", buildJsonLayout(richLayout(), "2.1.0.0"));
    write(json, "plain.json", buildJsonLayout(plain));
    // The second part of this version is a letter, while the rich layout has four numeric parts.
    write(json, "deep.json", buildJsonLayout(deep, "3.x"));
    write(json, "unknown-class.json", buildJsonLayout(unknown));
    const std::string richJson = buildJsonLayout(richLayout());
    write(json, "truncated.json", richJson.substr(0, richJson.size() / 2));
    // An unused member nested near and past the nesting bound.
    const std::string plainJson = buildJsonLayout(plain);
    // Puts an extra first member in front of a valid layout. substr(1) drops the opening brace, so
    // the other members follow the added comma; two levels would give {"unused":[[]],"... and so
    // on. This needs text that starts with the brace and has at least one member.
    for (int levels : {500, 1000})
        write(json, "unused-nested-" + std::to_string(levels) + ".json",
              "{\"unused\":" + std::string(levels, '[') + std::string(levels, ']') + "," + plainJson.substr(1));
    // The JSON form has its own class names, LabelAtlas and LabelBMFont, where the csb records say
    // TextAtlas and TextBMFont. Each class name is given both on the node and in its options.
    write(json, "text-widgets.json",
          R"({"e2dVersion":"2.1.0.0","nodeTree":{"classname":"Text","options":{"classname":"Text","text":"a",)"
          R"("areaWidth":10,"areaHeight":20,"hAlignment":1},"children":[)"
          R"({"classname":"LabelAtlas","options":{"classname":"LabelAtlas","charMapFileData":{"path":"atlas.png"},)"
          R"("stringValue":"12","itemWidth":8,"itemHeight":8,"startCharMap":"0"}},)"
          R"({"classname":"LabelBMFont","options":{"classname":"LabelBMFont","fileNameData":{"path":"ab.fnt"}}},)"
          R"({"classname":"TextField","options":{"classname":"TextField","maxLengthEnable":true,"maxLength":3,)"
          R"("passwordEnable":true,"touchSizeWidth":4,"touchSizeHeight":5,"skewX":3,"actionTag":2}}]}})");
    // The first timeline belongs to the root's tag 4 and lists its frames as 3, a bare number, -1,
    // 2 and 5, so they are neither all objects nor in order. The last key has a single easing
    // parameter. An unknown frame type and a bare 5 end the timeline list.
    write(json, "timeline-bad-keys.json",
          R"({"nodeTree":{"classname":"Node","options":{"actionTag":4}},"action":{"duration":8,"timelines":[)"
          R"({"frameType":"PositionFrame","actionTag":4,"frames":[{"frameIndex":3,"x":1},7,{"frameIndex":-1},)"
          R"({"frameIndex":2},{"frameIndex":5,"tweenType":-1,"easingParams":[1]}]},)"
          R"({"frameType":"InnerActionFrame","frames":[{"innerActionType":9},{"animationName":"x"}]},)"
          R"({"frameType":"TextureFrame","frames":[{"value":"../x.png"}]},{"frameType":"Teapot"},5]}})");
    // The text is valid JSON, so the parser accepts it and only the checks on each member's type
    // see the problem: text for x, a list for a file name, and a number or null where objects or
    // strings belong.
    write(json, "wrong-types.json",
          R"({"textures":[1,null],"texturesPng":{},"nodeTree":{"classname":"Sprite","options":{"x":"1",)"
          R"("fileName":[],"visible":1,"components":[{"componentType":2}]},"children":[7,{"classname":null}]}})");

    // Each attribute is a name, a type number and its value as text, whatever the type. The last
    // argument chooses the compressed form.
    write(doc, "plain.bin", buildBinDoc("Widget", {{"name", 5, "panel"}, {"visible", 2, "1"}, {"w", 6, "10"}}, false));
    // The value of tip is the four-letter text null, not an absent value.
    write(doc, "compressed.bin", buildBinDoc("Widget", {{"tip", 5, "null"}, {"on", 1, "0"}}, true));
    write(doc, "empty-object.bin", buildBinDoc("Empty", {}, false));
    const std::string packed = buildBinDoc("Widget", {{"name", 5, "x"}}, true);
    // Cuts the last four bytes of the compressed form. The document must be at least four bytes
    // long, or the unsigned subtraction would wrap and nothing would be cut.
    write(doc, "truncated.bin", packed.substr(0, packed.size() - 4));
    // Child lists shared by several records, and a list holding its own record.
    write(doc, "shared-lists.bin",
          buildUiDocument(R"({"a":[[[[0,{"$repeat":3}],{"$repeat":3}],{"$repeat":3}]]})", false));
    // Built uncompressed because the offsets patched below count plain document bytes.
    std::string loop = buildUiDocument(R"({"a":[7]})", false);
    const std::uint32_t self = 16;
    std::uint32_t nodeArea = 0;
    // Reads the length stored at byte 80, which is then skipped after the first 88 bytes. memcpy
    // is used because a position inside a string need not be aligned for a 32-bit value.
    std::memcpy(&nodeArea, &loop[80], 4);
    // Writes 16 into the field 12 bytes into the record at offset 16, so that record's list starts
    // at the record itself. With nodeArea at 48 the write lands at 88 + 48 + 16 + 12 = 164. These
    // offsets depend on the layout buildUiDocument produces and must change with it.
    std::memcpy(&loop[88 + nodeArea + 16 + 12], &self, 4);
    write(doc, "own-record.bin", loop);

    // Editor XML layouts for the converter.
    const std::string xml = std::string(argv[1]) + "/studio_xml";
    // Leaves GameFile and the outer Content open, so every text built on it has to end with
    // </Content></GameFile>. The layout itself sits in a second, inner Content element.
    const std::string xmlHead = R"(<GameFile><PropertyGroup Version="3.10.0.0"/><Content ctype="GameProjectContent">)";
    // All four timelines use tag 2, which belongs to the node "n", a node without a ctype. The
    // file references cover the types Normal, PlistSubImage and MarkedSubImage, and the nested
    // project's reference has no type at all.
    const std::string xmlLayout =
        xmlHead + R"(<Content><Animation Duration="20" Speed="1.0">)"
                  R"(<Timeline ActionTag="2" Property="Position"><PointFrame FrameIndex="0" X="1" Y="2">)"
                  R"(<EasingData Type="-1"><Points><PointF X="0.2" Y="0.1"/></Points></EasingData></PointFrame>)"
                  R"(<PointFrame FrameIndex="20" X="9" Y="2"/></Timeline>)"
                  R"(<Timeline ActionTag="2" Property="CColor"><ColorFrame FrameIndex="3"><Color R="9" G="8" B="7"/>)"
                  R"(</ColorFrame></Timeline><Timeline ActionTag="2" Property="FrameEvent">)"
                  R"(<EventFrame FrameIndex="5" Value="hit"/></Timeline><Timeline ActionTag="2" Property="FileData">)"
                  R"(<TextureFrame FrameIndex="0"><TextureFile Type="MarkedSubImage" Path="a" Plist="s.plist"/>)"
                  R"(</TextureFrame></Timeline></Animation>)"
                  R"(<ObjectData Name="Layer" ctype="GameLayerObjectData"><Size X="100" Y="80"/><Children>)"
                  R"(<AbstractNodeData Name="n" ActionTag="2"><Position X="3" Y="4"/></AbstractNodeData>)"
                  R"(<AbstractNodeData Name="s" ctype="SpriteObjectData"><FileData Type="Normal" Path="atlas.png"/>)"
                  R"(</AbstractNodeData><AbstractNodeData Name="b" ctype="ButtonObjectData" ButtonText="go">)"
                  R"(<PressedFileData Type="PlistSubImage" Path="p" Plist="b.plist"/></AbstractNodeData>)"
                  R"(<AbstractNodeData Name="p" ctype="PanelObjectData"><Children>)"
                  R"(<AbstractNodeData Name="t" ctype="TextObjectData" LabelText="hi"/></Children></AbstractNodeData>)"
                  R"(<AbstractNodeData Name="nest" ctype="ProjectNodeObjectData"><FileData Path="x.xml"/>)"
                  R"(</AbstractNodeData></Children></ObjectData>)"
                  R"(<AnimationList><AnimationInfo Name="all" StartIndex="0" EndIndex="20"/></AnimationList>)"
                  R"(</Content></Content></GameFile>)";
    write(xml, "layout.xml", xmlLayout);
    // The outer Content is present and closed but empty, so the XML is well formed and only the
    // inner layout is absent.
    write(xml, "no-content.xml", xmlHead + "</Content></GameFile>");
    write(xml, "truncated.xml", xmlLayout.substr(0, xmlLayout.size() / 2));
    // Also well-formed XML: the property, the frame element and the object type are unknown names,
    // so it gets past the parser and reaches the lookups by name.
    write(xml, "unknown-property.xml",
          xmlHead + R"(<Content><Animation><Timeline Property="Spin"><F X="1"/></Timeline></Animation>)"
                    R"(<ObjectData ctype="GadgetObjectData"/></Content></Content></GameFile>)");

    // Older UI files: JSON text starts with "{", anything else is a document.
    const std::string gui = std::string(argv[1]) + "/studio_gui";
    // A widget is a class name, its options as JSON text and its children. The compiler does not
    // check the options text, so a typing mistake there only shows in the written seed.
    UiWidget early{
        "Panel",
        R"({"name":"root","width":100,"height":80,"colorType":1,"bgColorR":40})",
        {{"Button", R"({"normal":"n.png","text":"Go","scale9Enable":true,"scale9Width":30,"scale9Height":20})", {}},
         {"Label", R"({"text":"hi","fontSize":12,"hAlignment":1})", {}},
         {"DragPanel", R"({"innerWidth":200,"innerHeight":100,"direction":1})", {{"CheckBox", "{}", {}}}},
         {"TextField", R"({"placeHolder":"name","maxLengthEnable":true,"maxLength":4})", {}}}};
    UiFile earlyFile;
    earlyFile.version = "0.2.4.0";
    earlyFile.tree = early;
    write(gui, "early.json", buildUiJson(earlyFile));
    // The customProperty value is JSON text inside a JSON string, hence the escaped quotes; it has
    // to be parsed a second time to be read.
    UiWidget later{"Panel",
                   R"({"name":"root","ignoreSize":false,"width":100,"height":80,
                       "layoutParameter":{"type":1,"gravity":2,"marginLeft":4}})",
                   {{"PageView", "{}", {{"Panel", "{}", {}}}},
                    {"ListView", "{}", {{"ImageView", R"({"x":3,"y":4})", {}}}},
                    {"Widget", R"({"customProperty":"{\"a\":1}"})", {}}}};
    UiFile laterFile;
    laterFile.textures = {"sheet.plist"};
    laterFile.designWidth = 320;
    laterFile.designHeight = 240;
    laterFile.tree = later;
    // One text feeds the JSON file and both binary documents, so the three seeds differ in form
    // and not in content.
    const std::string laterJson = buildUiJson(laterFile);
    write(gui, "later.json", laterJson);
    write(gui, "later.csb", buildUiDocument(laterJson, false));
    write(gui, "later-packed.csb", buildUiDocument(laterJson, true));
    const std::string document = buildUiDocument(laterJson, false);
    // Multiplies before dividing, so 100 bytes become 66; dividing 2 by 3 first would give zero.
    write(gui, "truncated.csb", document.substr(0, document.size() * 2 / 3));
    // A version whose number does not fit an int.
    UiFile hugeVersion = laterFile;
    // 3000000 by itself fits a 32-bit int, so the limit is passed only once the parts are combined
    // into one number. A weight of 1000 on the first part would already give 3000000000, above
    // 2147483647.
    hugeVersion.version = "3000000.0.0.0";
    write(gui, "huge-version.json", buildUiJson(hugeVersion));
    write(gui, "huge-version.csb", buildUiDocument(buildUiJson(hugeVersion), false));
    // Animations: the runner plays the one named "play".
    UiFile animated;
    // The tags 3 and 4 must match the ActionTag values in the animation text below.
    animated.tree = UiWidget{"Panel",
                             R"({"width":100,"height":80})",
                             {{"ImageView", R"({"actiontag":3})", {}}, {"Button", R"({"actiontag":4})", {}}}};
    // Holds edge values within the right shapes: an opacity of 300, key frames listed as 2 and
    // then 1, a frame id of -3, and tag 99, which no widget in this tree has. The second action
    // also leaves out its unit time.
    animated.animation =
        R"({"actionlist":[{"name":"play","unittime":0.05,"loop":true,"actionnodelist":[)"
        R"({"ActionTag":3,"actionframelist":[{"frameid":0,"positionx":0,"positiony":0,"scalex":1,"scaley":1,)"
        R"("rotation":0,"opacity":255,"colorr":255,"colorg":255,"colorb":255},)"
        R"({"frameid":6,"tweenType":-1,"tweenParameter":[0,1],"positionx":10,"positiony":5,"scalex":2,"scaley":2,)"
        R"("rotation":90,"opacity":300,"colorr":10,"colorg":20,"colorb":30}]},)"
        R"({"ActionTag":4,"actionframelist":[{"frameid":2,"tweenType":24,"rotation":45},{"frameid":1,"rotation":0}]}]},)"
        R"({"name":"still","actionnodelist":[{"ActionTag":99,"actionframelist":[{"frameid":-3,"opacity":1}]}]}]})";
    const std::string animatedJson = buildUiJson(animated);
    write(gui, "animated.json", animatedJson);
    write(gui, "animated.csb", buildUiDocument(animatedJson, false));
    // Replaces only the animation and keeps the tree; animatedJson is a separate string and is not
    // affected. Two actions are named "play": the first has an object as its node list, the second
    // a list whose entries are partly of the wrong kind.
    animated.animation = R"({"actionlist":[3,{"name":"play","unittime":-1,"actionnodelist":{"a":1}},)"
                         R"({"name":"play","actionnodelist":[[],{"ActionTag":3,"actionframelist":[7,{}]}]}]})";
    write(gui, "animated-wrong-shapes.json", buildUiJson(animated));
    // Custom properties nested past the bound; a widget list shared by
    // several records.
    UiFile deepCustom;
    // The brackets sit inside a string, so the outer JSON stays shallow and the 600 levels appear
    // only when the property's own text is parsed. They need no escaping, as they contain no
    // quotes or backslashes.
    deepCustom.tree =
        UiWidget{"Panel",
                 R"({"name":"root"})",
                 {{"Button", R"({"customProperty":")" + std::string(600, '[') + std::string(600, ']') + R"("})", {}}}};
    write(gui, "deep-custom.json", buildUiJson(deepCustom));
    UiFile sharedTree;
    sharedTree.tree = UiWidget{"Panel", R"({"name":"root"})", {{"Panel", "{}", {{"Button", "{}", {}}}}}};
    std::string sharedJson = buildUiJson(sharedTree);
    // Each list of objects gets four more records sharing its last one.
    const std::string marker = R"(,{"$repeat":4})";
    // The marker goes between the closing brace and bracket: [{}] becomes [{},{"$repeat":4}]. The
    // marker ends in a brace itself, so the search resumes at + 14 + 1, on the old bracket;
    // resuming earlier would match the marker again and never end. The match relies on JSON
    // without spaces between the two characters.
    for (std::size_t at = sharedJson.find("}]"); at != std::string::npos;
         at = sharedJson.find("}]", at + marker.size() + 1))
        sharedJson.insert(at + 1, marker);
    write(gui, "shared-widgets.csb", buildUiDocument(sharedJson, true));

    // Armature files in their three forms, older and newer versions.
    namespace fx = e2d::test::armature;
    const std::string armatureBin = std::string(argv[1]) + "/armature_binary";
    const std::string armatureJsonDir = std::string(argv[1]) + "/armature_json";
    const std::string armatureXmlDir = std::string(argv[1]) + "/armature_xml";
    const fx::ArmatureSpec sample = fx::sampleArmature();
    fx::ArmatureSpec cycle = sample;
    // Makes a loop of parents, provided the sample has a bone called "hand" below its first bone.
    // The change is made on a copy, as the sample itself is used for the other seeds.
    cycle.bones[0].parent = "hand";
    write(armatureBin, "old.csb", fx::armatureBinary(sample, 0.2f));
    // The third argument differs by writer: here it gives the packed form, while for armatureJson
    // it gives the form with a byte order mark.
    write(armatureBin, "new-packed.csb", fx::armatureBinary(sample, 1.1f, true));
    write(armatureBin, "cycle.csb", fx::armatureBinary(cycle, 0.5f));
    const std::string whole = fx::armatureBinary(sample, 0.5f);
    // Needs a document of at least 40 bytes, for the same wrap-around reason as the four-byte cut
    // above.
    write(armatureBin, "truncated.csb", whole.substr(0, whole.size() - 40));
    // Movements, tracks and key frames repeated by shared record lists.
    fx::DocNode shared = fx::armatureTree(sample, 0.5f);
    // A reference into the tree, so the repeats set below change the document that is written. The
    // index path depends on the order in which armatureTree lists its nodes and has to follow any
    // change there.
    fx::DocNode& walk = shared.children[2].children[0].children[1].children[0];
    walk.repeat = 4;
    walk.children.back().children[1].repeat = 4;
    // The three repeats are nested, so their effect multiplies: following every entry reaches the
    // innermost record at least 4 * 4 * 4 = 64 times, though the file holds it once.
    walk.children.back().children[1].children[2].children[0].repeat = 4;
    write(armatureBin, "shared-lists.csb", fx::toBinaryDocument(shared, false));
    write(armatureJsonDir, "old.json", fx::armatureJson(sample, 0.2f));
    write(armatureJsonDir, "new-bom.json", fx::armatureJson(sample, 1.1f, true));
    write(armatureJsonDir, "cycle.json", fx::armatureJson(cycle, 0.5f));
    const std::string armatureText = fx::armatureJson(sample, 1.1f);
    // Uses text made without the byte order mark; with one, substr(1) would remove a byte of the
    // mark and leave the opening brace in place.
    write(armatureJsonDir, "unused-nested.json",
          "{\"unused\":" + std::string(600, '[') + std::string(600, ']') + "," + armatureText.substr(1));
    // The armature data is an object with a numeric name, the animation list holds a number and a
    // nested list, and the scale is text.
    write(armatureJsonDir, "wrong-types.json",
          "{\"armature_data\":{\"name\":3},\"animation_data\":[1,[2]],\"content_scale\":\"x\"}");
    write(armatureXmlDir, "sample.xml", fx::armatureXml(sample));
    write(armatureXmlDir, "cycle.xml", fx::armatureXml(cycle));
    const std::string text = fx::armatureXml(sample);
    write(armatureXmlDir, "truncated.xml", text.substr(0, text.size() / 2));

    // Scene trigger lists: JSON scenes and binary scene documents.
    const std::string triggers = std::string(argv[1]) + "/scene_triggers";
    // Each trigger is an id, its conditions, its actions and its event ids. Id 1 appears twice,
    // the second trigger has events 0 and -1 but no conditions, and the last has only an event.
    // Parameter values are raw JSON, so the label brings its own quotes while the numbers have
    // none.
    const std::vector<TriggerSpec> sampleTriggers = {
        {1, {{"AnyCondition", {{"limit", "3"}, {"label", "\"x\""}}}}, {{"AnyAction", {{"speed", "1.5"}}}}, {3, 7}},
        {2, {}, {{"AnyAction", {}}}, {0, -1}},
        {1, {}, {}, {4}},
    };
    write(triggers, "scene.json", sceneTriggersJson(sampleTriggers));
    write(triggers, "empty.json", sceneTriggersJson({}));
    write(triggers, "not-array.json", "{\"Triggers\":{\"id\":1}}");
    write(triggers, "wrong-types.json",
          "{\"Triggers\":[{\"id\":\"7\",\"conditions\":[{\"classname\":5}],\"events\":[{\"id\":1.5}]}]}");
    // The binary scenes start from sceneDocumentJson, not from the text used for scene.json. This
    // uncompressed copy is also the source of the cut seed.
    const std::string sceneDocument = buildUiDocument(sceneDocumentJson(sampleTriggers), false);
    write(triggers, "scene.bin", sceneDocument);
    write(triggers, "scene-packed.bin", buildUiDocument(sceneDocumentJson(sampleTriggers), true));
    write(triggers, "truncated.bin", sceneDocument.substr(0, sceneDocument.size() * 2 / 3));

    // Scene files: JSON text and binary documents of one tree with every
    // component kind, nested objects, a skipped class and a cut copy.
    const std::string sceneDir = std::string(argv[1]) + "/studio_scene";
    // The scene is put together by copying, so components and children must be complete before
    // they are added. The sprite goes into both the scene and the hero as separate copies.
    SceneObject scene;
    scene.tag = 1;
    SceneComponent attribute;
    attribute.className = "CCComAttribute";
    attribute.path = "attr.json";
    SceneComponent sprite;
    sprite.className = "CCSprite";
    sprite.path = "atlas.png";
    SceneComponent sound;
    sound.className = "CCComAudio";
    sound.path = "fx.wav";
    sound.loop = 1;
    // Refers to a frame inside a sheet, with type 1 and the sheet's name, while the other sprite
    // names a file directly.
    SceneComponent sheet;
    sheet.className = "CCSprite";
    sheet.path = "red";
    sheet.plistFile = "sheet.plist";
    sheet.resourceType = 1;
    scene.components = {attribute, sprite};
    SceneObject hero;
    hero.name = "hero";
    hero.x = 10;
    hero.tag = 7;
    hero.components = {sprite, sound, sheet};
    SceneObject skipped;
    skipped.className = "CCLayer";
    // The default object comes after the skipped one, so a reader has to carry on past the skipped
    // class to find it.
    hero.children = {skipped, SceneObject()};
    scene.children = {hero};
    scene.canvasSize = std::make_pair(960, 640);
    const std::string sceneJson = buildSceneJson(scene);
    write(sceneDir, "scene.json", sceneJson);
    write(sceneDir, "scene.csb", buildSceneDocument(scene));
    write(sceneDir, "packed.csb", buildSceneDocument(scene, true));
    write(sceneDir, "truncated.json", sceneJson.substr(0, sceneJson.size() / 2));
    // Game object lists shared by several records; an unused member nested
    // past the bound.
    SceneObject objectChain;
    // Three passes give four objects, one inside the other, so there are lists at several levels
    // for the sharing to multiply.
    for (int i = 0; i < 3; ++i) {
        SceneObject parent;
        parent.children = {objectChain};
        objectChain = parent;
    }
    write(sceneDir, "shared-objects.csb", buildSharedSceneDocument(objectChain, 3));
    write(sceneDir, "unused-nested.json",
          "{\"unused\":" + std::string(600, '[') + std::string(600, ']') + "," + sceneJson.substr(1));
    // The null stands between two object entries, so the one after it is reached only if reading
    // goes on past the null.
    write(sceneDir, "wrong-types.json",
          R"({"classname":"CCNode","x":"far","components":[{"classname":7},{"classname":"CCComAudio","fileData":3}],)"
          R"("gameobjects":[{"classname":"CCNode","gameobjects":{"a":1}},null,{"classname":"CCNode"}]})");
    return 0;
}
