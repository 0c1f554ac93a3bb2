#pragma once
// Shared pieces of the audio tests: sound files generated with libsndfile,
// a director stand-in whose scheduler the tests pump by hand, and the
// OpenAL "null" output (set before any device opens), so that sources play
// in real time, advance and finish with no sound card; that output's clock,
// which lengths of sound are measured on, and a way to hold it still.

#include "base/DirectorSeam.h"
#include "base/Scheduler.h"

#include <functional>
#include <string>

namespace e2d::test {

struct ToneShape {
    int sampleRate = 44100;
    int channels = 1;
    long frames = 4410;
    // libsndfile major|minor format, e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16.
    int format = 0;
};

// Writes a sine tone; returns false when libsndfile refuses the format.
bool writeTone(const std::string& path, const ToneShape& shape);
// Plain 16-bit PCM WAV bytes (mono or stereo), built by hand so that tests
// can cut or damage them.
std::string wavBytes(int sampleRate, int channels, int frames, int bitsPerSample = 16);
void writeBytes(const std::string& path, const std::string& bytes);

// Seconds of sound the current context's output has mixed. The null output
// catches up in one burst when its thread was held up, so a source may play
// more sound between two events than the wall clock shows; never more than
// this clock shows. NaN without a current context or a clock.
double outputSeconds();
// Stops or restarts the current context's output: while stopped, no source
// plays on and the output's clock stands still. False without a current
// context or the means to.
bool holdOutput(bool held);

class AudioTestDirector : public DirectorSeam {
public:
    AudioTestDirector();
    ~AudioTestDirector() override;

    Scheduler* getScheduler() override { return _scheduler; }
    Node* getRunningScene() override { return nullptr; }
    Vec2 convertToGL(const Vec2& p) override { return p; }

    // Runs scheduler frames (about 10 ms apart, real time) until the
    // condition holds or the time is up; returns the condition.
    bool pumpUntil(const std::function<bool()>& condition, double seconds = 60.0);
    void pumpFor(double seconds);

private:
    Scheduler* _scheduler;
    DirectorSeam* _previous;
};

} // namespace e2d::test
