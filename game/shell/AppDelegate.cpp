#include "shell/AppDelegate.h"

#include "2d/core/Director.h"
#include "audio/AudioEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Log.h"
#include "base/ScriptEngineManager.h"
#include "base/ZipUtils.h"
#include "bindings/LuaCrashReporterFunctions.h"
#include "bindings/LuaProtobufCodec.h"
#include "bindings/LuaReadFileFunction.h"
#include "connection/DispatcherFrameEvents.h"
#include "connection/LuaObjectBridge.h"
#include "connection/MsgManager.h"
#include "connection/SchedulerEngineThreadQueue.h"
#include "platform/CrashReporter.h"
#include "platform/FileUtils.h"
#include "platform/FrameDriver.h"
#include "platform/GLView.h"
#include "platform/RegularFile.h"
#include "scriptcalls/LuaScriptGlobalCalls.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "shell/LuaModuleRegister.h"
#include "shell/LuaObjectCBridge.h"
#include "shell/ShellSettings.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace e2d {

namespace {

class EngineAudioLifecycle : public AppDelegate::AudioLifecycle {
public:
    void pauseAll() override
    {
        if (auto* simple = SimpleSound::SimpleAudioEngine::getInstance())
            simple->pauseBackgroundMusic();
        experimental::AudioEngine::pauseAll();
    }
    void resumeAll() override
    {
        if (auto* simple = SimpleSound::SimpleAudioEngine::getInstance())
            simple->resumeBackgroundMusic();
        experimental::AudioEngine::resumeAll();
    }
    void end() override
    {
        SimpleSound::SimpleAudioEngine::end();
        // Its worker threads must be gone before the process's statics are.
        experimental::AudioEngine::end();
    }
};

// The first script is main.lua whenever a lookup finds one (the script
// engine runs a script's source form before its compiled one), and a
// main.luac beside it is passed over. One that no reader could take (a
// FIFO, a folder, a broken link) is named then, so that a game folder's odd
// file is not passed over without a word; a regular one is passed over
// silently, as the rule says.
void nameTheFirstScriptPassedOver(const FileUtils& files)
{
    const std::string compiled = AppDelegate::kFirstScript;
    const std::string source = compiled.substr(0, compiled.size() - 1);
    if (files.fullPathForFilename(source).empty())
        return;
    const std::string passedOver = files.fullPathForFilename(compiled);
    if (passedOver.empty())
        return;
    // Never read: its size does not matter.
    const std::string why = files.refusalOf(compiled, RegularFile::kNoSizeLimit);
    if (!why.empty())
        log("AppDelegate: \"%s\" is passed over: %s; %s is the first script, since it is there", passedOver.c_str(),
            why.c_str(), source.c_str());
}

} // namespace

AppDelegate::AppDelegate() : _defaultAudio(std::make_unique<EngineAudioLifecycle>()) {}

AppDelegate::~AppDelegate()
{
    audio().end();
    // A connection still open at exit would keep its network thread reading
    // while the process tears down what that thread uses: the managers end
    // here, while the seams they were made with still exist. Ones made after
    // this point use their own defaults.
    MsgManager::destroyInstances();
    LuaObjectBridge::setScriptCalls(nullptr);
    MsgManager::setDefaultSeams(MsgManagerSeams());
}

AppDelegate::AudioLifecycle& AppDelegate::audio()
{
    return _audio ? *_audio : *_defaultAudio;
}

void AppDelegate::setAudioLifecycle(AudioLifecycle* audio)
{
    _audio = audio;
}

void AppDelegate::initGLContextAttrs()
{
    GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    GLView::setGLContextAttrs(attrs);
}

void AppDelegate::installConnectionSeams()
{
    Director* director = Director::getInstance();
    if (!_engineQueue)
        _engineQueue = std::make_unique<SchedulerEngineThreadQueue>(director->getScheduler());
    if (!_frameEvents)
        _frameEvents = std::make_unique<DispatcherFrameEvents>(director->getEventDispatcher());
    MsgManagerSeams seams;
    seams.engineQueue = _engineQueue.get();
    seams.frameEvents = _frameEvents.get();
    MsgManager::setDefaultSeams(seams);
    LuaObjectBridge::setScriptCalls(&LuaScriptGlobalCalls::shared());
}

bool AppDelegate::applicationDidFinishLaunching()
{
    if (CrashReporter* reporter = CrashReporter::get())
        reporter->start(ShellSettings::crashReporterAppId(), false, 0);

    Director::getInstance()->setAnimationInterval(kAnimationInterval);

    LuaEngine* engine = LuaEngine::getInstance();
    if (!engine) {
        // Nothing can run without scripts; the frame loop still starts, as
        // it does for a first script that fails.
        log("AppDelegate: cannot create the script engine; no script will run");
        return true;
    }
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    lua_module_register(L);
    registerLuaProtobufCodec(L);
    registerReadFileFunction(L);
    registerCrashReporterFunctions(L);

    installConnectionSeams();
    LuaObjectCBridge::registerPlatformClass();

    for (int part = 0; part < 4; ++part)
        ZipUtils::setPvrEncryptionKeyPart(part, ZipUtils::getBuildPvrEncryptionKeyPart(part));
    const std::string key = LuaStack::builtinCipherKey();
    const std::string sign = LuaStack::builtinCipherSign();
    stack->setXXTEAKeyAndSign(key.data(), static_cast<int>(key.size()), sign.data(), static_cast<int>(sign.size()));

    FileUtils* files = FileUtils::getInstance();
    if (files) {
        files->addSearchPath("res/");
        files->addSearchPath("src/64bit");
        files->addSearchPath("src");
    }

    if (files)
        nameTheFirstScriptPassedOver(*files);
    engine->executeScriptFile(kFirstScript);
    // The value whole: a fraction or a number past 32 bits asks to stop as
    // much as 1 does, though executeScriptFile's int reads 0 for them.
    _firstScriptResult = stack->getLastScriptFileResult();
    _firstScriptResultShown = stack->getLastScriptFileResultShown();
    // A numeric string is a number to the script engine.
    if (stack->getLastScriptFileResultShown().rfind("the string ", 0) == 0 && _firstScriptResult != 0) {
        char number[40];
        std::snprintf(number, sizeof number, "%.17g", _firstScriptResult);
        _firstScriptResultShown += std::string(", read as the number ") + number;
    }
    const LuaStack::ScriptFileOutcome outcome = stack->getLastScriptFileOutcome();
    // A first script that is there but cannot be read (a broken link among
    // them) is a failure of its own, named by the script engine.
    _firstScriptMissing = outcome == LuaStack::ScriptFileOutcome::Missing;
    if (_firstScriptMissing)
        log("AppDelegate: no first script: neither main.luac nor main.lua is on the search paths");
    _firstScriptFailed = outcome == LuaStack::ScriptFileOutcome::Unreadable ||
                         outcome == LuaStack::ScriptFileOutcome::Unloadable ||
                         outcome == LuaStack::ScriptFileOutcome::Raised;
    if (_firstScriptResult != 0) {
        log("AppDelegate: the first script returned %s; the frame loop is not started (true or a non-zero number "
            "keeps it stopped)",
            _firstScriptResultShown.c_str());
        // Setting the animation interval readied the loop; it stays stopped.
        FrameDriver::getInstance()->stopMainLoop();
        return false;
    }
    if (outcome == LuaStack::ScriptFileOutcome::Ran && _firstScriptResultShown != "nothing")
        log("AppDelegate: the first script returned %s, neither true nor a non-zero number; the frame loop runs",
            _firstScriptResultShown.c_str());
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    audio().pauseAll();
    if (LuaEngine* engine = LuaEngine::peekInstance())
        engine->executeGlobalFunction("applicationDidEnterBackground");
}

void AppDelegate::applicationWillEnterForeground()
{
    audio().resumeAll();
    if (LuaEngine* engine = LuaEngine::peekInstance())
        engine->executeGlobalFunction("applicationWillEnterForeground");
}

} // namespace e2d
