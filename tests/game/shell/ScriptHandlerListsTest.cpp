// What the list of script functions (LuaBindingsCc.txt) and the README of
// the "cc" bindings tell a script writer about handlers, held to what the
// launched game's bindings do: the kinds each listener takes and which of its
// callbacks each one drives, the names of the node events, the keypad's names,
// and the table of key codes against the engine's key codes, the window's
// character keys and what a keyboard handler receives.

#include "ShellFixture.h"

#include "2d/core/Director.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventKeyboard.h"
#include "base/events/EventListenerKeyboard.h"
#include "base/events/EventListenerMouse.h"
#include "base/events/EventListenerTouchAllAtOnce.h"
#include "base/events/EventListenerTouchOneByOne.h"
#include "platform/linux/KeyCodeMap.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include "lua.h"
}
#include "tolua++.h"

namespace e2d::test {

namespace {

using ScriptHandlerListsTest = ShellFixture;

const std::string kReadme = std::string(E2D_SOURCE_ROOT) + "/engine/scripting/lua-bindings/cc/README.md";
const std::string kKeyCodes = std::string(E2D_SOURCE_ROOT) + "/engine/base/events/EventKeyboard.h";
const std::string kList = std::string(E2D_ENGINE_SCRIPT_LISTS_DIR) + "/LuaBindingsCc.txt";

// A file that cannot be opened gives "", which turns up later as a failed check on the parsed
// entries, with the path in the message.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Blank lines stay in as empty strings, and a last line without a newline counts too.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The note the list gives `function` in the block of `path` ("" when none).
std::string listNote(const std::vector<std::string>& list, const std::string& path, const std::string& function)
{
    bool inBlock = false;
    // The spacing is part of the match: two leading spaces and four after "by hand". If the list's
    // columns move, nothing matches and the caller sees an empty note.
    const std::string entry = "  by hand    " + function + ": ";
    for (const std::string& line : list) {
        // A line that does not start with a space opens a new block and so closes the previous
        // one; blank lines do neither. The space after the path makes the match exact, so a block
        // for "cc.NodeGrid" is not taken for "cc.Node".
        if (!line.empty() && line[0] != ' ')
            inBlock = line.compare(0, path.size() + 1, path + " ") == 0;
        else if (inBlock && line.compare(0, entry.size(), entry) == 0)
            return line.substr(entry.size());
    }
    return "";
}

// The README's item that starts with "- `" + call ("" when none).
std::string readmeItem(const std::vector<std::string>& readme, const std::string& call)
{
    for (const std::string& line : readme) {
        // The 3 is the length of "- `". Callers end `call` with an opening parenthesis, so that a
        // longer function name cannot match, and the first matching item wins.
        if (line.compare(0, call.size() + 3, "- `" + call) == 0)
            return line;
    }
    return "";
}

using Kinds = std::vector<std::pair<int, std::string>>;

// "kind 38 pressed, 39 released" as {38, "pressed"}, {39, "released"}.
Kinds kindsIn(const std::string& text)
{
    Kinds kinds;
    std::smatch found;
    // Only the first such phrase counts, and it ends where the comma-separated pattern does: "kind
    // 38 pressed and 39 released" would give 38 alone.
    if (!std::regex_search(text, found, std::regex(R"(kind (\d+ [a-z]+(, \d+ [a-z]+)*))")))
        return kinds;
    // A named copy, because the iterator below keeps positions inside the string and a pointer to
    // the regex; both have to outlive the loop.
    const std::string list = found[1];
    const std::regex one(R"((\d+) ([a-z]+))");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), one); it != std::sregex_iterator(); ++it)
        kinds.emplace_back(std::stoi((*it)[1]), (*it)[2]);
    return kinds;
}

// The texts in double quotes, in order.
std::vector<std::string> quotedIn(const std::string& text)
{
    std::vector<std::string> names;
    // Letters only, so a quoted text with a space, digit or dot in it is passed over.
    const std::regex quoted("\"([A-Za-z]+)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

// The native object a script global holds.
void* scriptGlobal(const char* name)
{
    lua_State* L = LuaEngine::peekInstance()->getLuaStack()->getLuaState();
    lua_getglobal(L, name);
    // Yields null when the global holds no native object, which is why callers assert on it. The
    // pointer comes back without its type, so the caller has to cast it to what its own script
    // created.
    void* object = tolua_tousertype(L, -1, nullptr);
    // Restores the stack height. The object stays referenced by the global, not by the stack, so
    // the pointer is good only while that global, or a retain, keeps it.
    lua_pop(L, 1);
    return object;
}

// Puts no space at either end, exactly as table.concat(t, ' ') does, so both sides can be compared
// as text. No words give "", which the kind test reads as "no callback installed".
std::string spaced(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// Which callback of a fresh listener each word of the lists names.
using Callbacks = std::map<std::string, std::function<bool(void*)>>;

// Hides the listener type behind void*, so that one map type serves all four listener classes.
// `Listener` has to be spelled out at the call: a lambda converts to the function pointer but
// cannot be used to deduce it. The pointer passed in must really be a `Listener`, as the cast
// checks nothing.
template <typename Listener> std::function<bool(void*)> isSet(bool (*test)(const Listener&))
{
    return [test](void* listener) { return test(*static_cast<Listener*>(listener)); };
}

TEST_F(ScriptHandlerListsTest, TheListenersTakeTheKindsTheListsGiveAndEachDrivesTheCallbackItNames)
{
    using K = EventListenerKeyboard;
    using T = EventListenerTouchOneByOne;
    using A = EventListenerTouchAllAtOnce;
    using M = EventListenerMouse;
    const struct {
        const char* listener;
        // Keyed by the word the lists use for a kind; the value tells whether that callback is set
        // on a given listener.
        Callbacks callbacks;
    } cases[] = {
        {"cc.EventListenerKeyboard",
         {{"pressed", isSet<K>([](const K& l) { return bool(l.onKeyPressed); })},
          {"released", isSet<K>([](const K& l) { return bool(l.onKeyReleased); })}}},
        {"cc.EventListenerTouchOneByOne",
         {{"began", isSet<T>([](const T& l) { return bool(l.onTouchBegan); })},
          {"moved", isSet<T>([](const T& l) { return bool(l.onTouchMoved); })},
          {"ended", isSet<T>([](const T& l) { return bool(l.onTouchEnded); })},
          {"cancelled", isSet<T>([](const T& l) { return bool(l.onTouchCancelled); })}}},
        {"cc.EventListenerTouchAllAtOnce",
         {{"began", isSet<A>([](const A& l) { return bool(l.onTouchesBegan); })},
          {"moved", isSet<A>([](const A& l) { return bool(l.onTouchesMoved); })},
          {"ended", isSet<A>([](const A& l) { return bool(l.onTouchesEnded); })},
          {"cancelled", isSet<A>([](const A& l) { return bool(l.onTouchesCancelled); })}}},
        {"cc.EventListenerMouse",
         {{"down", isSet<M>([](const M& l) { return bool(l.onMouseDown); })},
          {"up", isSet<M>([](const M& l) { return bool(l.onMouseUp); })},
          {"move", isSet<M>([](const M& l) { return bool(l.onMouseMove); })},
          {"scroll", isSet<M>([](const M& l) { return bool(l.onMouseScroll); })}}},
    };
    if (!launch(""))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    const std::vector<std::string> list = linesOf(fileText(kList));
    const std::vector<std::string> readme = linesOf(fileText(kReadme));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listener);
        const Kinds listed = kindsIn(listNote(list, c.listener, "registerScriptHandler"));
        ASSERT_FALSE(listed.empty()) << "no kinds in " << kList;
        // Compares the order as well as the content, so the README must give the kinds in the
        // list's sequence and with the same words.
        EXPECT_EQ(kindsIn(readmeItem(readme, std::string(c.listener) + ":registerScriptHandler(")), listed) << kReadme;
        // Every kind a newcomer might try, each on a fresh listener: the ones
        // kept are the listed ones, each installing the callback its word
        // names and no other.
        std::map<int, std::string> expected;
        for (const auto& kind : listed)
            expected[kind.first] = kind.second;
        // The range runs well past the kinds of any one listener, so kinds that belong to another
        // listener class are tried on this one too.
        for (int kind = 0; kind <= 128; ++kind) {
            // Creating the listener anew for each kind matters: a callback installed by an earlier
            // kind would still be set and be counted for this one.
            run(std::string("probe = ") + c.listener + ":create() probe:registerScriptHandler(function() end, " +
                std::to_string(kind) + ")");
            void* listener = scriptGlobal("probe");
            ASSERT_NE(listener, nullptr);
            // Handler 0 means that the registry holds nothing for this object and kind.
            const bool kept = ScriptHandlerMgr::getInstance()->getObjectHandler(listener, kind) != 0;
            std::vector<std::string> installed;
            for (const auto& callback : c.callbacks) {
                if (callback.second(listener))
                    installed.push_back(callback.first);
            }
            const auto it = expected.find(kind);
            EXPECT_EQ(kept, it != expected.end()) << "kind " << kind;
            // Since `installed` is joined, one extra callback shows. With 38 listed as pressed,
            // kind 38 must give exactly "pressed"; "pressed released" fails, and an unlisted kind
            // must give "".
            EXPECT_EQ(spaced(installed), it != expected.end() ? it->second : "") << "kind " << kind;
        }
    }
}

TEST_F(ScriptHandlerListsTest, ListenersWithOneHandlerKeepItUnderTheKindTheListsGive)
{
    const struct {
        const char* path;
        const char* function;
        // Kept apart from `function` because the README writes the whole call, class name
        // included.
        const char* readmeCall;
        const char* make; // leaves the listener in "probe"
    } cases[] = {
        {"cc.EventListenerFocus", "registerScriptHandler", "cc.EventListenerFocus:registerScriptHandler(",
         "probe = cc.EventListenerFocus:create() probe:registerScriptHandler(function() end)"},
        {"cc.EventListenerCustom", "create", "cc.EventListenerCustom:create(",
         "probe = cc.EventListenerCustom:create('lists', function() end)"},
        {"cc.EventListenerAcceleration", "create", "cc.EventListenerAcceleration:create(",
         "probe = cc.EventListenerAcceleration:create(function() end)"},
    };
    if (!launch(""))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    const std::vector<std::string> list = linesOf(fileText(kList));
    const std::vector<std::string> readme = linesOf(fileText(kReadme));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Kinds listed = kindsIn(listNote(list, c.path, c.function));
        // Exactly one kind, as the lookup below uses the first entry alone.
        ASSERT_EQ(listed.size(), 1u) << kList;
        EXPECT_EQ(kindsIn(readmeItem(readme, c.readmeCall)), listed) << kReadme;
        run(c.make);
        void* listener = scriptGlobal("probe");
        ASSERT_NE(listener, nullptr);
        EXPECT_NE(ScriptHandlerMgr::getInstance()->getObjectHandler(listener, listed[0].first), 0);
    }

    // The registry itself keeps any kind, without a word.
    logCapture->clear();
    // Registers through the manager instead of the listener's own method, so the choice of kinds
    // tested above plays no part. The log was emptied just before, so anything in it afterwards
    // comes from this call.
    run("probe = cc.EventListenerKeyboard:create() "
        "ScriptHandlerMgr:getInstance():registerScriptHandler(probe, function() end, 77)");
    EXPECT_NE(ScriptHandlerMgr::getInstance()->getObjectHandler(scriptGlobal("probe"), 77), 0);
    EXPECT_TRUE(logCapture->empty()) << logCapture->last();
}

TEST_F(ScriptHandlerListsTest, ANodesHandlerGetsTheEventNamesTheListsGive)
{
    // The retain keeps the node alive across the native calls below and is paired with the release
    // at the end. tostring makes a nil argument show up as "nil"; storing nil itself would add no
    // entry and hide the call.
    if (!launch("probe = cc.Node:create() probe:retain() names = {}\n"
                "probe:registerScriptHandler(function(name) names[#names + 1] = tostring(name) end)\n"))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    // Order counts here: the names must stand in the order of the action codes, because the loop
    // below sends the codes upwards.
    const std::vector<std::string> listed =
        quotedIn(listNote(linesOf(fileText(kList)), "cc.Node", "registerScriptHandler"));
    ASSERT_FALSE(listed.empty()) << kList;
    EXPECT_EQ(quotedIn(readmeItem(linesOf(fileText(kReadme)), "cc.Node:registerScriptHandler(")), listed);

    // Every node event the engine can send, and codes past them.
    auto* node = static_cast<Ref*>(scriptGlobal("probe"));
    ASSERT_NE(node, nullptr);
    // Codes outside the known ones must not reach the handler: one that did would add a word to
    // `names` and break the comparison.
    for (int action = -1; action <= 8; ++action) {
        // The data gets the address of the loop variable, so the event has to be sent within the
        // same pass.
        BasicScriptEventData data(node, &action);
        ScriptEvent event(ScriptEventKind::NODE, &data);
        // Goes straight to the script engine, so the node needs no scene and events can be sent
        // that its real life cycle would not produce in this order.
        ScriptEngineManager::getInstalledEngine()->sendEvent(&event);
    }
    EXPECT_EQ(eval("table.concat(names, ' ')"), spaced(listed));
    run("probe:release()");
}

TEST_F(ScriptHandlerListsTest, AKeypadHandlerGetsTheNamesTheListsGiveForKeysLetGo)
{
    // select('#', ...) tells a call without arguments, recorded as "-", from a call with nil,
    // recorded as "nil". The inner parentheses in tostring((...)) cut the arguments down to the
    // first.
    if (!launch("local scene = cc.Scene:create()\n"
                "probe = cc.Layer:create() scene:addChild(probe) calls = {}\n"
                "cc.Director:getInstance():runWithScene(scene)\n"
                "probe:setKeyboardEnabled(true)\n"
                "probe:registerScriptKeypadHandler(function(...)\n"
                "  calls[#calls + 1] = select('#', ...) == 0 and '-' or tostring((...))\n"
                "end)\n"))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    // Lets the director bring the scene in before keys are dispatched, since the layer receives
    // them as part of the running scene.
    runFrames(2);
    // "\"backClicked\" for Escape (key code 6)": each name with its key code.
    const auto namesIn = [](const std::string& text) {
        std::map<int, std::string> names;
        // The raw string needs the `re` delimiter because the pattern itself contains a
        // parenthesis followed by a quote, which would end a plain one.
        const std::regex named(R"re("([A-Za-z]+)" for [^(]*\(key code (\d+)\))re");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it)
            names[std::stoi((*it)[2])] = (*it)[1];
        return names;
    };
    const std::string note = listNote(linesOf(fileText(kList)), "cc.Layer", "registerScriptKeypadHandler");
    const std::string item = readmeItem(linesOf(fileText(kReadme)), "cc.Layer:registerScriptKeypadHandler(");
    const std::map<int, std::string> listed = namesIn(note);
    ASSERT_EQ(listed.size(), 2u) << note;
    EXPECT_EQ(namesIn(item), listed) << kReadme;
    // The map holds only the two named keys, so the wording about all other keys is checked apart,
    // in both texts.
    for (const std::string& text : {note, item})
        EXPECT_NE(text.find("no argument for any other key"), std::string::npos) << text;

    // Every key the engine has a code for, pressed and let go.
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    std::vector<std::string> expected;
    for (int code = 0; code <= static_cast<int>(EventKeyboard::KeyCode::KEY_DPAD_CENTER); ++code) {
        // Both states are sent but just one entry per code is expected below, so a handler that
        // also ran on the press would double the entries and fail.
        for (const bool pressed : {true, false}) {
            EventKeyboard key(static_cast<EventKeyboard::KeyCode>(code), pressed);
            dispatcher->dispatchEvent(&key);
        }
        const auto it = listed.find(code);
        // With "backClicked" listed for code 6, the seventh word must be that name, while a code
        // without a name must still call the handler and leave "-".
        expected.push_back(it != listed.end() ? it->second : "-");
    }
    EXPECT_EQ(eval("table.concat(calls, ' ')"), spaced(expected));
}

// One row of the README's table of key codes.
struct KeyRow {
    int code = 0;
    // The cell as written in the README, markup included; keyCharacter takes it apart.
    std::string key;
    std::string name;
};

std::vector<KeyRow> keyTable(const std::vector<std::string>& readme)
{
    std::vector<KeyRow> rows;
    // The whole line has to match, so heading and separator rows fall out by themselves. The
    // middle group is greedy, which lets a key cell contain an escaped bar without being cut short
    // there.
    const std::regex row(R"(^\| (\d+) \| (.*) \| `(KEY_[A-Z0-9_]+)` \|$)");
    for (const std::string& line : readme) {
        std::smatch found;
        if (std::regex_match(line, found, row))
            rows.push_back({std::stoi(found[1]), found[2], found[3]});
    }
    return rows;
}

// The character of a key cell that starts with a code span of one
// character ("`a`", "`` ` ``", "`\|`", "`€`, ..."); 0 for a named key.
std::uint32_t keyCharacter(const std::string& cell)
{
    std::smatch found;
    std::string text;
    // A backtick as the key needs the double form, as the single form excludes backticks from its
    // content. A cell that starts with neither leaves `text` empty and ends in the 0 below.
    if (std::regex_search(cell, found, std::regex("^`` (.+?) ``")) ||
        std::regex_search(cell, found, std::regex("^`([^`]+)`")))
        text = found[1];
    // Inside a table the README has to escape the bar, so the two characters stand for one.
    if (text == "\\|")
        text = "|";
    // One UTF-8 character.
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    if (text.size() == 1)
        return b[0];
    // Two bytes carry 5 and 6 bits: "é" is C3 A9, giving 0xC0 | 0x29 = 0xE9.
    if (text.size() == 2 && (b[0] & 0xE0) == 0xC0)
        return ((b[0] & 0x1Fu) << 6) | (b[1] & 0x3Fu);
    // Three bytes carry 4, 6 and 6 bits: "€" is E2 82 AC, giving 0x2000 | 0x80 | 0x2C = 0x20AC.
    // The lead byte test also keeps a three-letter name such as "Esc" from being read as one
    // character.
    if (text.size() == 3 && (b[0] & 0xF0) == 0xE0)
        return ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
    return 0;
}

TEST_F(ScriptHandlerListsTest, TheKeyCodeTableIsTheEnginesAndAKeyboardHandlerGetsItsCodes)
{
    const std::vector<KeyRow> rows = keyTable(linesOf(fileText(kReadme)));
    // The engine's codes, as its header declares them.
    std::vector<std::pair<int, std::string>> declared;
    const std::string header = fileText(kKeyCodes);
    // Sees only enumerators with an explicit decimal value and a comma after it, so a new key code
    // has to be written that way to be compared.
    const std::regex entry(R"((KEY_[A-Z0-9_]+) = (\d+),)");
    for (auto it = std::sregex_iterator(header.begin(), header.end(), entry); it != std::sregex_iterator(); ++it)
        declared.emplace_back(std::stoi((*it)[2]), (*it)[1]);
    // Guards the comparison below: if neither file could be read, two empty lists would be equal
    // and the test would prove nothing.
    ASSERT_GT(declared.size(), 100u) << kKeyCodes;
    std::vector<std::pair<int, std::string>> tabled;
    for (const KeyRow& row : rows)
        tabled.emplace_back(row.code, row.name);
    // Position matters too, so a README row must stand where the header declares its key, and two
    // names sharing a code need a row each.
    EXPECT_EQ(tabled, declared) << "the README's table and " << kKeyCodes;

    // A character key: what the window gives for the character it names.
    int characters = 0;
    for (const KeyRow& row : rows) {
        // 0 marks a named key, which has no character to look up. For "`a`" the lookup is made
        // with 97 and must give the code in the same row.
        if (const std::uint32_t c = keyCharacter(row.key)) {
            ++characters;
            EXPECT_EQ(KeyCodeMap::fromCharacter(c), row.code) << row.key;
        }
    }
    // Keeps the loop above from passing idly: if the cells' markup changed, keyCharacter would
    // return 0 and hardly a row would be compared.
    EXPECT_GE(characters, 90) << "the letters, digits and punctuation are tabled by their character";

    // What a keyboard handler receives for each code of the table.
    if (!launch("local scene = cc.Scene:create() local layer = cc.Layer:create() scene:addChild(layer)\n"
                "cc.Director:getInstance():runWithScene(scene) codes = {}\n"
                "local l = cc.EventListenerKeyboard:create()\n"
                "l:registerScriptHandler(function(code) codes[#codes + 1] = 'p' .. code end, 38)\n"
                "l:registerScriptHandler(function(code) codes[#codes + 1] = 'r' .. code end, 39)\n"
                "cc.Director:getInstance():getEventDispatcher():addEventListenerWithSceneGraphPriority(l, layer)\n"))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    // The listener is tied to the layer by scene graph priority, so the scene has to be running
    // before the first key is sent.
    runFrames(2);
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    std::vector<std::string> expected;
    for (const KeyRow& row : rows) {
        for (const bool pressed : {true, false}) {
            EventKeyboard key(static_cast<EventKeyboard::KeyCode>(row.code), pressed);
            dispatcher->dispatchEvent(&key);
            // Each row adds two entries in dispatch order, for example "p6 r6" for code 6, so a
            // swapped, lost or repeated call changes the string.
            expected.push_back((pressed ? "p" : "r") + std::to_string(row.code));
        }
    }
    EXPECT_EQ(eval("table.concat(codes, ' ')"), spaced(expected));
}

} // namespace

} // namespace e2d::test
