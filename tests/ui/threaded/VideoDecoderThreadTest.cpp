// The video decoder's worker thread against the main thread that drains its
// queues, seeks and takes it down at any moment; a video playing with its
// sound through the engine's audio (OpenAL on its "null" output, so it
// plays in real time with no sound card); and a hundred plays in one process
// leaving the heap where it was.

#include "audio/AudioEngine.h"
#include "audio/support/AudioTestSupport.h"
#include "fixtures/VideoFixtures.h"
#include "platform/linux/VideoViewLinux.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's count of live heap bytes.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define E2D_HEAP_BYTES() __sanitizer_get_current_allocated_bytes()
#endif

// OpenAL Soft and the codec libraries are not built with ThreadSanitizer: what
// they synchronise inside themselves it cannot see. Only reports with a frame
// in those libraries are dropped; our own code stays checked.
extern "C" __attribute__((used)) const char* __tsan_default_suppressions()
{
    return "race:libopenal.so\ncalled_from_lib:libopenal.so\n";
}

namespace e2d {
namespace {

using Clock = std::chrono::steady_clock;

class VideoThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        static const std::string clip = test::video::clipBytes(test::video::ClipSpec(), &error);
        ASSERT_FALSE(clip.empty()) << "the test clip cannot be encoded: " << error;
        clipData = clip;
        tree.write("clip.mp4", clip);
    }

    void TearDown() override { VideoViewLinux::setClock(nullptr); }

    // Polls `done` until it holds; false after 30 seconds.
    static bool waitFor(const std::function<bool()>& done)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::string clipData;
    e2d::test::TempTree tree;
};

TEST_F(VideoThreadTest, TheMainThreadDrainsSeeksAndTakesTheWorkerDownAtAnyMoment)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> anywhere(0.0, 2.0);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        auto decoder = std::make_unique<VideoViewDecoder>();
        decoder->open(round % 2 ? VideoViewDecoder::SourceKind::MEMORY : VideoViewDecoder::SourceKind::FILE,
                      round % 2 ? clipData : tree.path("clip.mp4"));
        if (round == 0)
            continue; // taken down while opening
        ASSERT_TRUE(waitFor([&] { return decoder->status() != VideoViewDecoder::Status::OPENING; }));
        ASSERT_EQ(decoder->status(), VideoViewDecoder::Status::READY) << decoder->error();
        if (round == 1) {
            // Taken down while the worker waits on full queues.
            ASSERT_TRUE(waitFor([&] { return decoder->decodedFrames() >= VideoViewDecoder::kMaxFrames; }));
            continue;
        }
        VideoViewFrame frame;
        std::vector<std::int16_t> sound(2048);
        double clock = 0.0, start = 0.0, lastShown = -1.0;
        int seeks = 0;
        while (!decoder->drained()) {
            if (decoder->takeFrameDue(clock, frame)) {
                EXPECT_LE(frame.time, clock);
                ASSERT_TRUE(frame.hasPlanes());
                EXPECT_GE(frame.stride[0], frame.width);
                EXPECT_GE(frame.stride[1], frame.chromaWidth());
                // The planes are the picture's while it is held: the
                // brightness of red for the first second, of blue after.
                const int y = frame.plane[0][static_cast<std::size_t>(frame.stride[0]) * (frame.height - 1) +
                                             static_cast<std::size_t>(frame.width - 1)];
                EXPECT_NEAR(y, frame.time < 1.0 - 1e-6 ? 82 : 41, 12) << frame.time;
                lastShown = frame.time;
            }
            decoder->takeAudio(sound.data(), sound.size(), start);
            if (++seeks % 97 == 0 && seeks < 97 * 8) {
                clock = anywhere(random);
                decoder->seek(clock);
                ASSERT_TRUE(waitFor([&] { return decoder->takeFrameDue(clock, frame) || decoder->drained(); }));
                EXPECT_NEAR(frame.time, clock, 1.0 / 25.0 + 1e-6);
                lastShown = frame.time;
            }
            clock += 0.01;
            std::this_thread::yield();
        }
        EXPECT_GT(lastShown, 1.8);
        EXPECT_NEAR(decoder->endTime(), 2.0, 0.1);
    }
}

TEST_F(VideoThreadTest, AWorkerHeldAtASeekDecodesOnlyThePictureThereUntilItGoes)
{
    VideoViewDecoder decoder;
    decoder.open(VideoViewDecoder::SourceKind::FILE, tree.path("clip.mp4"));
    ASSERT_TRUE(waitFor([&] { return decoder.status() != VideoViewDecoder::Status::OPENING; }));
    ASSERT_EQ(decoder.status(), VideoViewDecoder::Status::READY) << decoder.error();
    // Read ahead as far as the queue goes, then back to the start, held.
    ASSERT_TRUE(decoder.waitForPictures(VideoViewDecoder::kMaxFrames, 30.0));
    decoder.seek(0.0, true);
    // The one picture there is enough for a waiter: nothing more comes.
    ASSERT_TRUE(decoder.waitForPictures(VideoViewDecoder::kMaxFrames, 30.0));
    const std::size_t decoded = decoder.decodedFrames();
    VideoViewFrame frame;
    ASSERT_TRUE(decoder.takeFrameDue(0.0, frame));
    EXPECT_NEAR(frame.time, 0.0, 1e-6);
    EXPECT_TRUE(decoder.waitForPictures(1, 30.0)) << "a held worker that showed its picture is not waited for";
    EXPECT_FALSE(decoder.takeFrameDue(10.0, frame));
    EXPECT_EQ(decoder.decodedFrames(), decoded);
    // Going on: the pictures after it, in order.
    decoder.go();
    ASSERT_TRUE(decoder.waitForPictures(VideoViewDecoder::kMaxFrames, 30.0));
    ASSERT_TRUE(decoder.takeFrameDue(1.0 / 25.0 + 1e-6, frame));
    EXPECT_NEAR(frame.time, 1.0 / 25.0, 1e-6);
    EXPECT_GT(decoder.decodedFrames(), decoded);
    EXPECT_EQ(decoder.droppedFrames(), 0u);
}

TEST_F(VideoThreadTest, TheSoundComesWholeAndInOrderFromTheStartAndFromASeek)
{
    VideoViewDecoder decoder;
    decoder.open(VideoViewDecoder::SourceKind::FILE, tree.path("clip.mp4"));
    ASSERT_TRUE(waitFor([&] { return decoder.status() != VideoViewDecoder::Status::OPENING; }));
    ASSERT_EQ(decoder.status(), VideoViewDecoder::Status::READY) << decoder.error();
    const double sample = 1.0 / VideoViewDecoder::kSampleRate;
    // Takes of an odd size (sound buffers cut across), the pictures let go
    // of as they come: each take starts where the one before ended, and
    // nearly every one carries the tone.
    struct Case {
        double from;
    };
    for (const Case c : {Case{0.0}, Case{1.0}, Case{0.37}}) {
        SCOPED_TRACE(c.from);
        if (c.from > 0.0)
            decoder.seek(c.from);
        std::vector<std::int16_t> sound(2 * 733);
        VideoViewFrame frame;
        double first = -1.0, next = -1.0, start = 0.0;
        int takes = 0, silent = 0;
        ASSERT_TRUE(waitFor([&] {
            decoder.takeFrameDue(1e9, frame);
            frame.release();
            const std::size_t n = decoder.takeAudio(sound.data(), sound.size(), start);
            if (n > 0) {
                if (first < 0.0)
                    first = start;
                else
                    EXPECT_NEAR(start, next, 1.5 * sample) << "take " << takes;
                next = start + static_cast<double>(n / 2) * sample;
                int loudest = 0;
                for (std::size_t i = 0; i < n; ++i)
                    loudest = std::max(loudest, std::abs(static_cast<int>(sound[i])));
                silent += loudest < 200 ? 1 : 0;
                ++takes;
            }
            return decoder.drained();
        }));
        EXPECT_NEAR(first, c.from, 1.5 * sample);
        EXPECT_NEAR(next, 2.0, 0.05);
        EXPECT_GT(takes, 20);
        EXPECT_LE(silent, 3) << "of " << takes << " takes";
    }
}

// Sound whose channels or rate change part way through one track, as
// recordings joined end to end leave it (the container's header names the
// first ones): every part comes out whole, in both channels and at its pitch.
TEST_F(VideoThreadTest, SoundThatChangesItsChannelsOrRateMidStreamComesWholeAtItsPitch)
{
    struct Case {
        const char* name;
        const char* container;
        int channels, rate;
        int channelsAfter, rateAfter;
    };
    const Case cases[] = {
        {"stereo then mono in MP4", "mp4", 2, 44100, 1, 0},
        {"stereo then mono in Matroska", "matroska", 2, 44100, 1, 0},
        {"mono then stereo", "mp4", 1, 44100, 2, 0},
        {"44.1 kHz then 22.05 kHz", "matroska", 2, 44100, 0, 22050},
    };
    constexpr double kSeconds = 1.6, kChange = 0.8;
    constexpr int kTone = 440;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::video::ClipSpec spec;
        spec.width = spec.height = 16;
        spec.fps = 10;
        spec.seconds = kSeconds;
        spec.container = c.container;
        spec.audioCodec = "libmp3lame";
        spec.toneHz = kTone;
        spec.channels = c.channels;
        spec.sampleRate = c.rate;
        spec.soundChangesAt = kChange;
        spec.channelsAfter = c.channelsAfter;
        spec.sampleRateAfter = c.rateAfter;
        std::string error;
        const std::string clip = test::video::clipBytes(spec, &error);
        ASSERT_FALSE(clip.empty()) << error;

        VideoViewDecoder decoder;
        decoder.open(VideoViewDecoder::SourceKind::MEMORY, clip);
        // Everything the decoder gives, the pictures let go of as they come.
        std::vector<std::int16_t> sound, take(2 * 1024);
        VideoViewFrame frame;
        double start = 0.0;
        ASSERT_TRUE(waitFor([&] {
            decoder.takeFrameDue(1e9, frame);
            frame.release();
            const std::size_t n = decoder.takeAudio(take.data(), take.size(), start);
            sound.insert(sound.end(), take.begin(), take.begin() + static_cast<std::ptrdiff_t>(n));
            return decoder.status() == VideoViewDecoder::Status::FAILED || decoder.drained();
        }));
        ASSERT_EQ(decoder.status(), VideoViewDecoder::Status::READY) << decoder.error();
        const double rate = VideoViewDecoder::kSampleRate;
        EXPECT_NEAR(static_cast<double>(sound.size() / 2) / rate, kSeconds, 0.1) << "the sound's length";
        // The tone's pitch from its rising zero crossings in each channel,
        // in each part (clear of the change and of the ends).
        for (const auto& part : {std::pair<double, double>{0.1, kChange - 0.1}, {kChange + 0.1, kSeconds - 0.1}}) {
            for (int channel = 0; channel < 2; ++channel) {
                const auto from = static_cast<std::size_t>(part.first * rate),
                           to = static_cast<std::size_t>(part.second * rate);
                ASSERT_LE(to * 2, sound.size());
                int rises = 0;
                for (std::size_t i = from + 1; i < to; ++i)
                    rises += sound[2 * (i - 1) + channel] < 0 && sound[2 * i + channel] >= 0 ? 1 : 0;
                EXPECT_NEAR(rises / (part.second - part.first), kTone, kTone * 0.05)
                    << "channel " << channel << " from " << part.first << " s";
            }
        }
    }
}

TEST_F(VideoThreadTest, APictureOutlivesItsDecoder)
{
    auto decoder = std::make_unique<VideoViewDecoder>();
    decoder->open(VideoViewDecoder::SourceKind::FILE, tree.path("clip.mp4"));
    ASSERT_TRUE(decoder->waitForPictures(3, 30.0));
    VideoViewFrame kept, other;
    ASSERT_TRUE(decoder->takeFrameDue(0.0, kept));
    // Pictures let go of while the worker runs go back to it for the next ones.
    for (int i = 1; i < 6; ++i) {
        ASSERT_TRUE(waitFor([&] { return decoder->takeFrameDue(i / 25.0 + 1e-6, other); }));
        EXPECT_NEAR(other.time, i / 25.0, 1e-6);
        other.release();
    }
    // Taken down with a picture still held (and more queued): the picture's
    // planes stay until it lets them go.
    decoder.reset();
    ASSERT_TRUE(kept.hasPlanes());
    const int y = kept.plane[0][static_cast<std::size_t>(kept.stride[0]) * (kept.height - 1) +
                                static_cast<std::size_t>(kept.width - 1)];
    EXPECT_NEAR(y, 82, 12);
    kept.release();
    EXPECT_FALSE(kept.hasPlanes());
}

TEST_F(VideoThreadTest, TheSoundPlaysThroughTheEngineAudioAndSetsTheClock)
{
    test::AudioTestDirector director; // the audio engine's updates run on its scheduler
    ASSERT_TRUE(experimental::AudioEngine::lazyInit()) << "no OpenAL output";
    {
        VideoViewLinux view;
        int finished = 0;
        view.onFinished = [&] { ++finished; };
        view.setURL(NativeVideoView::SourceKind::FILE, tree.path("clip.mp4"));
        ASSERT_TRUE(waitFor([&] {
            view.update();
            return view.getDuration() > 0.0 || view.hasFailed();
        }));
        const auto started = Clock::now();
        view.play();
        ASSERT_TRUE(waitFor([&] {
            view.update();
            return finished > 0;
        }));
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        EXPECT_EQ(finished, 1);
        EXPECT_GE(elapsed, 1.8) << "the clip plays at its own pace";
        EXPECT_GE(view.getQueuedSoundSamples(), static_cast<std::size_t>(44100 * 1.9)) << "the whole tone was played";
        EXPECT_EQ(view.getPlaybackState(), NativeVideoView::PlaybackState::STOPPED);
    }
    experimental::AudioEngine::end();
}

// Nothing started the engine's audio: the clip opens the sound output
// itself, and its tone goes out through it.
TEST_F(VideoThreadTest, AClipWithSoundOpensTheSoundOutputItself)
{
    test::AudioTestDirector director; // the audio engine's updates run on its scheduler
    ASSERT_EQ(experimental::AudioEngine::getImpl(), nullptr) << "an earlier case left the audio open";
    {
        VideoViewLinux view;
        view.setURL(NativeVideoView::SourceKind::FILE, tree.path("clip.mp4"));
        view.play();
        ASSERT_TRUE(waitFor([&] {
            view.update();
            return view.getQueuedSoundSamples() >= 4096 || view.hasFailed();
        }));
        EXPECT_FALSE(view.hasFailed());
        EXPECT_NE(experimental::AudioEngine::getImpl(), nullptr) << "the player opened the engine's output";
        view.stop();
    }
    experimental::AudioEngine::end();
}

TEST_F(VideoThreadTest, AHundredPlaysLeaveNoGrowth)
{
    double clock = 0.0;
    VideoViewLinux::setClock([&] { return clock; });
    auto playOnce = [&] {
        VideoViewLinux view;
        int finished = 0;
        view.onFinished = [&] { ++finished; };
        view.setURL(NativeVideoView::SourceKind::FILE, tree.path("clip.mp4"));
        view.play();
        const bool ended = waitFor([&] {
            clock += 0.05;
            view.update();
            return finished > 0 || view.hasFailed();
        });
        return ended && finished == 1;
    };
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(playOnce());
#ifdef E2D_HEAP_BYTES
    const std::size_t before = E2D_HEAP_BYTES();
#endif
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(playOnce()) << "play " << i;
#ifdef E2D_HEAP_BYTES
    const std::size_t after = E2D_HEAP_BYTES();
    EXPECT_LT(after, before + 256 * 1024) << before << " bytes before, " << after << " after";
#endif
}

} // namespace
} // namespace e2d
