#pragma once
// The game's application object: starts the script world and tells the
// engine and the scripts when the application leaves and re-enters the
// foreground.
//
// Launching, in order: starts the crash reporter (when one is installed),
// sets the animation interval to 0.025 s, installs the script engine,
// registers the script modules, "protobuf.c", "bsReadFile" and the crash
// reporter's functions, routes the connection managers and their script
// reports to the engine and the scripts, registers the platform classes the
// scripts may call, sets the compressed-texture key and the script key and
// sign (build settings), appends the search paths "res/", "src/64bit" and
// "src", then runs "main.luac" ("main.lua" beside it when that is the one
// present). A main chunk that returns a non-zero number or true makes
// launching fail (the frame loop does not start); every other outcome,
// including a missing or failing script, succeeds.
//
// Background: the music and every playing sound pause, then the script
// function "applicationDidEnterBackground" runs; foreground: they resume,
// then "applicationWillEnterForeground" runs. The director keeps running.
// Main thread only; one instance per process.

#include "platform/Application.h"

#include <memory>
#include <string>

namespace e2d {

class DispatcherFrameEvents;
class SchedulerEngineThreadQueue;

class AppDelegate : public Application {
public:
    // What the application does to the sound engines; the default drives
    // the simple audio engine and the audio engine.
    class AudioLifecycle {
    public:
        virtual ~AudioLifecycle() = default;
        virtual void pauseAll() = 0;
        virtual void resumeAll() = 0;
        virtual void end() = 0;
    };

    static constexpr float kAnimationInterval = 0.025f;
    static constexpr const char* kFirstScript = "main.luac";

    AppDelegate();
    // Ends the sound engines, then the script engine and the pools go.
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Not owned; null restores the default.
    void setAudioLifecycle(AudioLifecycle* audio);

    // What the first script's main chunk returned, as a number: a number
    // as it is, true 1, anything else 0. Non-zero (a fraction or a NaN
    // included) kept the frame loop stopped.
    double getFirstScriptResult() const { return _firstScriptResult; }
    // The same result as the script gave it, for a line that names it:
    // "true", "0.5", "the string \"7\", read as the number 7", "a table",
    // "nothing" (no value, nil, or a chunk that did not run to its end).
    const std::string& getFirstScriptResultShown() const { return _firstScriptResultShown; }
    // Whether the first script could not be read, did not load (compile or
    // decrypt) or its main chunk raised an error. Launching still succeeds
    // then; a client that should not run frames without its scripts asks
    // here.
    bool firstScriptFailed() const { return _firstScriptFailed; }
    // Whether neither main.luac nor main.lua was on the search paths: the
    // frame loop runs with nothing in it, as on a device.
    bool firstScriptMissing() const { return _firstScriptMissing; }

private:
    AudioLifecycle& audio();
    void installConnectionSeams();

    std::unique_ptr<AudioLifecycle> _defaultAudio;
    AudioLifecycle* _audio = nullptr;
    std::unique_ptr<SchedulerEngineThreadQueue> _engineQueue;
    std::unique_ptr<DispatcherFrameEvents> _frameEvents;
    double _firstScriptResult = 0.0;
    std::string _firstScriptResultShown = "nothing";
    bool _firstScriptFailed = false;
    bool _firstScriptMissing = false;
};

} // namespace e2d
