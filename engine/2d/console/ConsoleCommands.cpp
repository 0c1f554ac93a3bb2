// The console's built-in commands. Those that only read the console itself
// answer on the worker thread; everything that reads or changes engine state
// runs on the main thread (runOnMainThread) and answers through the outbox.

#include "2d/console/Console.h"

#include "2d/core/Director.h"
#include "2d/core/Node.h"
#include "2d/core/Scene.h"
#include "2d/core/TextureCache.h"
#include "base/Base64.h"
#include "base/Configuration.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/SafeName.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

namespace e2d {

namespace {

// Simulated touches far off any screen only make the swipe walk longer.
constexpr float kConsoleMaxTouchCoordinate = 16384.0f;

// Relative name; commandUpload puts it below the writable path and creates it on first use.
const char* const kConsoleUploadFolder = "console-uploads";

// Asks for the instance only after hasInstance has said there is one, and returns null otherwise.
// The queued functions below call it when they run, not when they are queued, so a director that
// has gone in the meantime shows up as null and each caller has to test for that.
Director* consoleDirector()
{
    return Director::hasInstance() ? Director::getInstance() : nullptr;
}

// Accepts 1 to 255 characters from a fixed ASCII set. The ranges are compared by hand, so the
// result does not depend on the locale or on the sign of char. With no separator allowed and no
// leading dot, "." and ".." cannot get through: "map_01.png" passes, ".cfg" and "a/b" do not.
bool consoleIsUploadName(const std::string& name)
{
    if (name.empty() || name.size() > 255 || name[0] == '.')
        return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// Whole groups of four from the standard alphabet, '=' only as the padding
// of the last group.
bool consoleIsStrictBase64(const std::string& data)
{
    // Empty data passes, since 0 % 4 is 0, and leads to an empty file.
    if (data.size() % 4 != 0)
        return false;
    std::size_t padding = 0;
    // At most two trailing '=' count as padding: "QUI=" has one, "QQ==" has two. In "Q===" the
    // loop below still meets the first '=' among the data characters and refuses the text.
    if (!data.empty() && data.back() == '=')
        padding = data.size() >= 2 && data[data.size() - 2] == '=' ? 2 : 1;
    for (std::size_t i = 0; i < data.size() - padding; ++i) {
        const char c = data[i];
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// Fills the table with the handlers of this file. The sub-command map of a Command is copied along
// with it, so sub-commands are added to the local object before addCommand receives it.
void Console::registerBuiltInCommands()
{
    using Map = std::map<std::string, Command>;
    // Turns a member function into a Command::Callback. The closure keeps a plain pointer to this
    // console and no reference count, so a copy of a built-in command must not be called after the
    // console is gone.
    auto bind = [this](void (Console::*handler)(int, const std::string&)) {
        return [this, handler](int fd, const std::string& args) { (this->*handler)(fd, args); };
    };

    addCommand(Command("allocator", "Display allocator diagnostics for all allocators. Args: [-h | help | ]",
                       bind(&Console::commandAllocator)));
    addCommand(
        Command("config", "Print the Configuration object. Args: [-h | help | ]", bind(&Console::commandConfig)));

    Command debugmsg("debugmsg",
                     "Whether or not to forward the debug messages on the console. Args: [-h | help | on | off | ]",
                     bind(&Console::commandDebugMsg));
    debugmsg.addSubCommand(Command("on", "enable debug logging", bind(&Console::commandDebugMsgSubCommandOnOff)));
    debugmsg.addSubCommand(Command("off", "disable debug logging", bind(&Console::commandDebugMsgSubCommandOnOff)));
    addCommand(debugmsg);

    // Built from a map of sub-commands only, so "director" has no callback of its own; the same
    // holds for "touch" below.
    addCommand(Command(
        "director", "director commands, type -h or [director help] to list supported directives",
        Map{{"pause",
             Command("pause", "pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption",
                     bind(&Console::commandDirectorSubCommandPause))},
            {"resume",
             Command("resume", "resume all scheduled timers", bind(&Console::commandDirectorSubCommandResume))},
            {"stop", Command("stop", "Stops the animation. Nothing will be drawn.",
                             bind(&Console::commandDirectorSubCommandStop))},
            {"start",
             Command("start",
                     "Restart the animation again, Call this function only if [director stop] was called earlier",
                     bind(&Console::commandDirectorSubCommandStart))},
            {"end", Command("end", "exit this app.", bind(&Console::commandDirectorSubCommandEnd))}}));

    addCommand(Command("exit", "Close connection to the console. Args: [-h | help | ]", bind(&Console::commandExit)));

    Command fileutils("fileutils", "Flush or print the FileUtils info. Args: [-h | help | flush | ]",
                      bind(&Console::commandFileUtils));
    fileutils.addSubCommand(
        Command("flush", "Purges the file searching cache.", bind(&Console::commandFileUtilsSubCommandFlush)));
    addCommand(fileutils);

    Command fps("fps", "Turn on / off the FPS. Args: [-h | help | on | off | ]", bind(&Console::commandFps));
    fps.addSubCommand(
        Command("on", "Display the FPS on the bottom-left corner.", bind(&Console::commandFpsSubCommandOnOff)));
    fps.addSubCommand(
        Command("off", "Hide the FPS on the bottom-left corner.", bind(&Console::commandFpsSubCommandOnOff)));
    addCommand(fps);

    addCommand(Command("help", "Print this message. Args: [ ]", bind(&Console::commandHelp)));

    Command projection("projection", "Change or print the current projection. Args: [-h | help | 2d | 3d | ]",
                       bind(&Console::commandProjection));
    projection.addSubCommand(
        Command("2d", "sets a 2D projection (orthogonal projection).", bind(&Console::commandProjectionSubCommand2d)));
    projection.addSubCommand(Command("3d", "sets a 3D projection with a fovy=60, znear=0.5f and zfar=1500.",
                                     bind(&Console::commandProjectionSubCommand3d)));
    addCommand(projection);

    Command resolution("resolution",
                       "Change or print the window resolution. Args: [-h | help | width height resolution_policy | ]",
                       bind(&Console::commandResolution));
    resolution.addSubCommand(Command("", "", bind(&Console::commandResolutionSubCommandEmpty)));
    addCommand(resolution);

    addCommand(Command("scenegraph", "Print the scene graph", bind(&Console::commandSceneGraph)));

    Command texture("texture", "Flush or print the TextureCache info. Args: [-h | help | flush | ] ",
                    bind(&Console::commandTextures));
    texture.addSubCommand(
        Command("flush", "Purges the dictionary of loaded textures.", bind(&Console::commandTexturesSubCommandFlush)));
    addCommand(texture);

    addCommand(
        Command("touch", "simulate touch event via console, type -h or [touch help] to list supported directives",
                Map{{"tap", Command("tap", "touch tap x y: simulate touch tap at (x,y).",
                                    bind(&Console::commandTouchSubCommandTap))},
                    {"swipe", Command("swipe", "touch swipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).",
                                      bind(&Console::commandTouchSubCommandSwipe))}}));

    addCommand(Command("upload", "upload file. Args: [filename base64_encoded_data]", bind(&Console::commandUpload)));
    addCommand(Command("version", "print version string ", bind(&Console::commandVersion)));
}

void Console::commandAllocator(int fd, const std::string&)
{
    // Touches no engine state, so it answers straight from the worker without a trip through the
    // scheduler.
    Utility::printToConsole(fd, "allocator diagnostics not available. Enable them in the build configuration.\n");
}

void Console::commandConfig(int fd, const std::string&)
{
    runOnMainThread(fd, [] {
        std::string info = Configuration::getInstance()->getInfo();
        // Even an empty map is answered, so the client sees its prompt.
        return info.empty() ? std::string("\n") : info;
    });
}

void Console::commandDebugMsg(int fd, const std::string&)
{
    Utility::printToConsole(fd, "Debug message is: %s\n", isSendDebugStrings() ? "on" : "off");
}

void Console::commandDebugMsgSubCommandOnOff(int, const std::string& args)
{
    // One handler serves both words, so args must still contain the sub-command word itself.
    // Exactly "on" switches forwarding on; any other text switches it off.
    setSendDebugStrings(args == "on");
}

void Console::commandDirectorSubCommandPause(int fd, const std::string&)
{
    // This and the other director commands share one pattern: the function does its work if a
    // director exists and returns an empty string, which means there is no text to report. A
    // missing director is passed over silently.
    runOnMainThread(fd, [] {
        if (Director* director = consoleDirector())
            director->pause();
        return std::string();
    });
}

void Console::commandDirectorSubCommandResume(int fd, const std::string&)
{
    runOnMainThread(fd, [] {
        if (Director* director = consoleDirector())
            director->resume();
        return std::string();
    });
}

void Console::commandDirectorSubCommandStop(int fd, const std::string&)
{
    runOnMainThread(fd, [] {
        if (Director* director = consoleDirector())
            director->stopAnimation();
        return std::string();
    });
}

void Console::commandDirectorSubCommandStart(int fd, const std::string&)
{
    runOnMainThread(fd, [] {
        if (Director* director = consoleDirector())
            director->startAnimation();
        return std::string();
    });
}

void Console::commandDirectorSubCommandEnd(int fd, const std::string&)
{
    runOnMainThread(fd, [] {
        if (Director* director = consoleDirector())
            director->end();
        return std::string();
    });
}

// Only raises a flag, because the client is still in use while its line is being run. A plain bool
// is enough, as the handlers and the loop share the worker thread.
void Console::commandExit(int, const std::string&)
{
    // The loop closes the socket once this line is done.
    _currentClientExits = true;
}

void Console::commandFileUtils(int fd, const std::string&)
{
    runOnMainThread(fd, [] {
        FileUtils* files = FileUtils::getInstance();
        // The return type of the lambda is deduced, so each return has to yield the same type.
        // That is why the literal is wrapped in std::string here and in the other functions like
        // this one.
        if (!files)
            return std::string("\nNo file utilities.\n");
        std::string out = "\nSearch Paths:\n";
        for (const std::string& path : files->getSearchPaths())
            out += path + "\n";
        out += "\nResolution Order:\n";
        for (const std::string& order : files->getSearchResolutionsOrder())
            out += order + "\n";
        out += "\nWritable Path:\n" + files->getWritablePath() + "\n";
        out += "\nFull Path Cache:\n";
        for (const auto& entry : files->getFullPathCache())
            out += entry.first + " -> " + entry.second + "\n";
        return out;
    });
}

void Console::commandFileUtilsSubCommandFlush(int fd, const std::string&)
{
    runOnMainThread(fd, [] {
        if (FileUtils* files = FileUtils::getInstance())
            files->purgeCachedEntries();
        return std::string();
    });
}

void Console::commandFps(int fd, const std::string&)
{
    runOnMainThread(fd, [] {
        Director* director = consoleDirector();
        // A missing director is reported as "off", the same as hidden statistics.
        return StringUtils::format("FPS is: %s\n", director && director->isDisplayStats() ? "on" : "off");
    });
}

void Console::commandFpsSubCommandOnOff(int fd, const std::string& args)
{
    // The word is reduced to a bool before queuing. The function runs later on another thread,
    // when the args reference may no longer be valid, so it must carry values of its own.
    const bool on = args == "on";
    runOnMainThread(fd, [on] {
        if (Director* director = consoleDirector())
            director->setDisplayStats(on);
        return std::string();
    });
}

void Console::commandHelp(int fd, const std::string&)
{
    // Copies the table under the lock and prints from the copy. Sending to a client can take a
    // while, and holding the mutex meanwhile would block the main thread whenever it edits the
    // commands.
    std::map<std::string, Command> commands;
    {
        std::lock_guard<std::mutex> lock(_commandsMutex);
        commands = _commands;
    }
    printCommandList(fd, commands, "\nAvailable commands:\n");
}

void Console::commandProjection(int fd, const std::string&)
{
    runOnMainThread(fd, [] {
        // Stays "unknown" when there is no director or when the projection matches none of the
        // cases.
        const char* name = "unknown";
        if (Director* director = consoleDirector()) {
            switch (director->getProjection()) {
            case Director::Projection::TWO_D:
                name = "2d";
                break;
            case Director::Projection::THREE_D:
                name = "3d";
                break;
            case Director::Projection::CUSTOM:
                name = "custom";
                break;
            }
        }
        return StringUtils::format("Current projection: %s\n", name);
    });
}

void Console::commandProjectionSubCommand2d(int fd, const std::string&)
{
    runOnMainThread(fd, [] {
        if (Director* director = consoleDirector())
            director->setProjection(Director::Projection::TWO_D);
        return std::string();
    });
}

void Console::commandProjectionSubCommand3d(int fd, const std::string&)
{
    runOnMainThread(fd, [] {
        if (Director* director = consoleDirector())
            director->setProjection(Director::Projection::THREE_D);
        return std::string();
    });
}

// Parses and checks on the worker, so a bad request is refused at once and the main thread is
// handed only values within range.
void Console::commandResolution(int fd, const std::string& args)
{
    // Numbers that are not given stay 0. "960 640" therefore means policy 0, while "960" alone
    // leaves the height at 0 and is refused below. Words after the third number are not looked at.
    long values[3] = {0, 0, 0};
    std::istringstream stream(args);
    for (long& v : values) {
        if (!(stream >> v)) {
            // Needed for a number too large for long: the stream then stores the limit of the
            // type, not 0, when it reports the failure.
            v = 0;
            stream.clear();
            break;
        }
    }
    const long width = values[0], height = values[1], policy = values[2];
    // The upper bound relies on MATCH_WIDTH being the highest policy value. A policy added after
    // it would be refused until this test and the log text are extended. The range check also has
    // to come before the cast to ResolutionPolicy below.
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536 || policy < 0 ||
        policy > static_cast<long>(ResolutionPolicy::MATCH_WIDTH)) {
        e2d::log("Console: resolution '%s' refused: width and height must be 1 to 65536, the policy 0 to 4",
                 args.c_str());
        Utility::printToConsole(fd, "resolution: invalid arguments.\n");
        return;
    }
    runOnMainThread(fd, [width, height, policy] {
        Director* director = consoleDirector();
        if (GLView* view = director ? director->getOpenGLView() : nullptr)
            view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                          static_cast<ResolutionPolicy>(policy));
        return std::string();
    });
}

void Console::commandResolutionSubCommandEmpty(int fd, const std::string&)
{
    runOnMainThread(fd, [] {
        Director* director = consoleDirector();
        if (!director)
            return std::string("No director.\n");
        const Size win = director->getWinSize();
        const float s = director->getContentScaleFactor();
        // Without a view these initial values are what gets printed, and the policy shows as the
        // number of UNSET.
        Size design;
        Rect visible;
        int policy = static_cast<int>(ResolutionPolicy::UNSET);
        if (GLView* view = director->getOpenGLView()) {
            design = view->getDesignResolutionSize();
            visible = view->getVisibleRect();
            policy = static_cast<int>(view->getResolutionPolicy());
        }
        // Pixels are points times the content scale factor: 960 x 640 points at a factor of 2
        // print as 1920 x 1280 pixels. The product is formed before the cast cuts off the
        // fraction, so 480.5 points at 2 give 961, not 960.
        return StringUtils::format(
            "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\nResolution Policy: "
            "%d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
            static_cast<int>(win.width), static_cast<int>(win.height), static_cast<int>(win.width * s),
            static_cast<int>(win.height * s), static_cast<int>(design.width), static_cast<int>(design.height), policy,
            static_cast<int>(visible.origin.x), static_cast<int>(visible.origin.y),
            static_cast<int>(visible.size.width), static_cast<int>(visible.size.height));
    });
}

// Walks the tree depth first, writing a node before its children with one dash per level, and
// returns the number of nodes in the subtree including the node itself. A scene with children A
// and B, where A has a child C, prints with 0, 1, 2 and 1 dashes and returns 4. The node must not
// be null, and the recursion goes as deep as the tree.
int Console::printSceneGraph(std::string& out, Node* node, int level)
{
    out.append(static_cast<std::size_t>(level), '-');
    out += " " + node->getDescription() + "\n";
    int total = 1;
    for (Node* child : node->getChildren())
        total += printSceneGraph(out, child, level + 1);
    return total;
}

void Console::commandSceneGraph(int fd, const std::string&)
{
    // printSceneGraph is static, so the function needs no pointer to the console. With no running
    // scene the reply is still sent, with a total of 0.
    runOnMainThread(fd, [] {
        std::string out = "\n";
        int total = 0;
        Director* director = consoleDirector();
        if (Scene* scene = director ? director->getRunningScene() : nullptr)
            total = printSceneGraph(out, scene, 0);
        return out + StringUtils::format("Total Nodes: %d\n", total);
    });
}

void Console::commandTextures(int fd, const std::string&)
{
    runOnMainThread(fd, [] {
        Director* director = consoleDirector();
        TextureCache* cache = director ? director->getTextureCache() : nullptr;
        std::string info = cache ? cache->getCachedTextureInfo() : std::string();
        return info.empty() ? std::string("\n") : info;
    });
}

void Console::commandTexturesSubCommandFlush(int fd, const std::string&)
{
    runOnMainThread(fd, [] {
        Director* director = consoleDirector();
        if (TextureCache* cache = director ? director->getTextureCache() : nullptr)
            cache->removeAllTextures();
        return std::string();
    });
}

namespace {

// Parses words [1, 1 + count) as finite coordinates within the screen bound.
bool consoleTouchPoints(const std::vector<std::string>& words, std::size_t count, float* out)
{
    // Word 0 is the sub-command name, so "tap 10 20" gives three words for a count of 2. Both
    // missing and surplus words are refused.
    if (words.size() != count + 1)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!Console::Utility::isFloat(words[i + 1]))
            return false;
        out[i] = std::strtof(words[i + 1].c_str(), nullptr);
        // isfinite is tested separately because a NaN compares false with everything and would
        // slip past the bound. On failure out may be partly filled, so callers must not use it.
        if (!std::isfinite(out[i]) || std::fabs(out[i]) > kConsoleMaxTouchCoordinate)
            return false;
    }
    return true;
}

} // namespace

// Plays a whole gesture in one call on the main thread, so no frame is drawn between its steps.
// The steps must begin with phase 0 and end with phase 2, or the touch would be left open in the
// view.
void Console::queueTouches(int fd, std::vector<TouchStep> steps)
{
    // One generator per thread, seeded from the clock at its first use there, so no lock is
    // needed. minstd_rand never yields 0.
    thread_local std::minstd_rand generator(
        static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    _touchId = static_cast<std::intptr_t>(generator());
    // The function gets its own copy of the id. The next gesture may overwrite _touchId on the
    // worker before this one has run, and begin, move and end must all carry the same id.
    const std::intptr_t id = _touchId;
    runOnMainThread(fd, [id, steps = std::move(steps)] {
        Director* director = consoleDirector();
        GLView* view = director ? director->getOpenGLView() : nullptr;
        if (!view)
            return std::string();
        for (const TouchStep& step : steps) {
            if (step.phase == 0)
                view->dispatchTouchesBegan(1, &id, &step.x, &step.y);
            else if (step.phase == 1)
                view->dispatchTouchesMoved(1, &id, &step.x, &step.y);
            else
                view->dispatchTouchesEnded(1, &id, &step.x, &step.y);
        }
        return std::string();
    });
}

void Console::commandTouchSubCommandTap(int fd, const std::string& args)
{
    float p[2];
    if (!consoleTouchPoints(Utility::split(args, ' '), 2, p)) {
        Utility::printToConsole(fd, "touch: invalid arguments.\n");
        return;
    }
    // A tap is a begin and an end at the same point, with no move in between.
    queueTouches(fd, {{0, p[0], p[1]}, {2, p[0], p[1]}});
}

void Console::commandTouchSubCommandSwipe(int fd, const std::string& args)
{
    float p[4];
    if (!consoleTouchPoints(Utility::split(args, ' '), 4, p)) {
        Utility::printToConsole(fd, "touch: invalid arguments.\n");
        return;
    }
    const float x1 = p[0], y1 = p[1], x2 = p[2], y2 = p[3];
    std::vector<TouchStep> steps;
    steps.push_back({0, x1, y1});
    float dx = std::fabs(x1 - x2);
    float dy = std::fabs(y1 - y2);
    float x = x1, y = y1;
    // One pixel a step, or longer strides when that would take more than
    // kMaxSwipeSteps moves. The slower coordinate moves by what remains over
    // the steps left, so the path bends a little; the end always lands on
    // the target.
    const float stride = std::max(1.0f, std::ceil(std::max(dx, dy) / static_cast<float>(kMaxSwipeSteps)));
    // The longer axis sets the number of moves; equal distances take the second branch. A level
    // swipe from x 0 to 100 has a stride of 1 and queues 99 moves before the end, one of 3000
    // pixels has a stride of 3 and queues 999. The loops divide only by a distance greater than
    // the stride, which is at least 1, so a swipe of no length skips the loop and never divides by
    // zero.
    if (dx > dy) {
        while (dx > stride) {
            x += x1 < x2 ? stride : (x1 > x2 ? -stride : 0.0f);
            y += y1 < y2 ? dy / dx * stride : (y1 > y2 ? -dy / dx * stride : 0.0f);
            steps.push_back({1, x, y});
            dx -= stride;
        }
    } else {
        while (dy > stride) {
            x += x1 < x2 ? dx / dy * stride : (x1 > x2 ? -dx / dy * stride : 0.0f);
            y += y1 < y2 ? stride : (y1 > y2 ? -stride : 0.0f);
            steps.push_back({1, x, y});
            dy -= stride;
        }
    }
    steps.push_back({2, x2, y2});
    queueTouches(fd, std::move(steps));
}

// Checks the switch, name, size, alphabet and quota in that order on the worker, then decodes
// there too. Only the file work goes to the main thread. A refusal before the quota step costs the
// console none of its allowance.
void Console::commandUpload(int fd, const std::string& args)
{
    if (!_uploadEnabled) {
        e2d::log("Console: upload refused: uploads are not enabled on this console");
        Utility::printToConsole(fd, "upload: not enabled on this console.\n");
        return;
    }
    // Without a space, find returns npos and substr takes the whole text as the name. The data is
    // then empty, so "a.txt" alone asks for an empty file. A second space would fall into the data
    // and fail the Base64 check.
    const std::size_t space = args.find(' ');
    const std::string name = args.substr(0, space);
    static const char kForbidden[] = ":/\\?%*<>\"|\r\n\t";
    // The count leaves out the terminating null of the array, which would otherwise be one of the
    // characters searched for.
    if (name.find_first_of(kForbidden, 0, sizeof kForbidden - 1) != std::string::npos || !consoleIsUploadName(name)) {
        e2d::log("Console: upload name '%s' refused: only letters, digits, '.', '_' and '-', not starting with '.'",
                 name.c_str());
        Utility::printToConsole(fd, "upload: invalid file name!\n");
        return;
    }
    const std::string data = space == std::string::npos ? std::string() : args.substr(space + 1);
    // Four characters carry at most three bytes, so the size is known before anything is decoded.
    // Padding counts as data, which can only overstate it: "QQ==" counts as 3 bytes but holds 1.
    // Under the default limit of 1048576 bytes, 1398100 characters count as 1048575 and pass, one
    // group more counts as 1048578 and is refused.
    if (data.size() / 4 * 3 > _maxUploadBytes.load()) {
        e2d::log("Console: upload '%s' refused: more than %zu bytes", name.c_str(), _maxUploadBytes.load());
        Utility::printToConsole(fd, "upload: file too large!\n");
        return;
    }
    if (!consoleIsStrictBase64(data)) {
        e2d::log("Console: upload '%s' refused: the data is not Base64", name.c_str());
        Utility::printToConsole(fd, "upload: invalid data!\n");
        return;
    }
    const std::size_t size = data.size() / 4 * 3;
    // Compares the size with what is left of the total: with a limit of 100 and 90 used, 9 bytes
    // fit and 12 do not. The min matters when the limit has been lowered below the amount already
    // used; the remainder is then 0, where a plain unsigned subtraction would wrap to a huge
    // number.
    if (_uploadedFiles >= kMaxUploadFiles ||
        size > _maxUploadTotalBytes.load() - std::min(_uploadedBytes, _maxUploadTotalBytes.load())) {
        e2d::log("Console: upload '%s' refused: this console's uploads are used up (%d files, %zu bytes)", name.c_str(),
                 _uploadedFiles, _uploadedBytes);
        Utility::printToConsole(fd, "upload: no more uploads on this console!\n");
        return;
    }
    // Charged on acceptance, before the file exists. An upload that later fails on the main thread
    // stays counted, since these plain fields belong to the worker and must not be changed from
    // there.
    _uploadedBytes += size;
    ++_uploadedFiles;
    std::string bytes;
    bytes.reserve(data.size() / 4 * 3);
    // Decodes one group at a time into a small buffer. The length reported for each group decides
    // how much is appended, so "QUJD" adds three bytes and a final "QQ==" only one.
    for (std::size_t i = 0; i + 4 <= data.size(); i += 4) {
        unsigned char decoded[4];
        unsigned int length = 0;
        base64DecodeToBuffer(reinterpret_cast<const unsigned char*>(data.data() + i), 4, decoded, &length);
        bytes.append(reinterpret_cast<const char*>(decoded), length);
    }
    // The name is copied and the bytes are moved in, because args and the locals are gone by the
    // time the main thread runs this.
    runOnMainThread(fd, [name, bytes = std::move(bytes)] {
        FileUtils* files = FileUtils::getInstance();
        if (!files)
            return std::string("can't create file!\n");
        std::string folder = files->getWritablePath();
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        folder += kConsoleUploadFolder;
        // The result of createDirectory is not looked at; if the folder could not be made, opening
        // the file below fails and the client is told.
        if (!files->isDirectoryExist(folder))
            files->createDirectory(folder);
        // An empty path counts as a refusal and takes the same way out as a failed open.
        const std::string path = joinSafeName(folder, name);
        // "x": an existing file is never replaced.
        FILE* file = path.empty() ? nullptr : std::fopen(files->getSuitableFOpen(path).c_str(), "wbx");
        if (!file) {
            e2d::log("Console: upload '%s' refused: the file exists or cannot be created", name.c_str());
            return std::string("can't create file!\n");
        }
        bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // fclose stands first so that the file is closed even after a failed write. Its result
        // counts too, because buffered bytes may reach the disk only now and a full disk can first
        // show here.
        ok = std::fclose(file) == 0 && ok;
        if (!ok) {
            // Removes the partial file. The open mode guarantees that this call created it, and
            // leaving it would make a second attempt under the same name fail as already existing.
            std::remove(path.c_str());
            e2d::log("Console: upload '%s' failed: the file could not be written", name.c_str());
            return std::string("can't create file!\n");
        }
        return std::string();
    });
}

void Console::commandVersion(int fd, const std::string&)
{
    // The version goes through "%s", so a percent sign in it would be printed and not read as a
    // format.
    Utility::printToConsole(fd, "%s\n", e2dVersion());
}

} // namespace e2d
