/*
 * Covers gradual changes of gain and the passing on of mute and enable changes. An interpolator
 * turns a position between 0 and 1 into a value, and the faders apply that value to a sound source
 * or to the whole engine each time modify is called. The tests call modify directly with chosen
 * positions, so no clock is involved. Target groups are checked with a stand-alone target that
 * logs the calls it gets.
 */
#include "audio/CDAudioInterruptTargetGroup.h"
#include "audio/CDFloatInterpolator.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundEngineFader.h"
#include "audio/CDSoundSource.h"
#include "audio/CDSoundSourceFader.h"
#include "audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CDFloatInterpolator, CurvesTable)
{
    struct Case {
        int type;
        float start, end, t, expected;
    };
    // The S-curve row follows t * t * (3 - 2t): 0.0625 * 2.5 = 0.15625. The exponential rows use 2
    // to the power of -5, which is 0.03125, less 0.001 when rising. Positions past 1 give the end
    // value, and an unknown type gives 0 until the end is reached.
    const Case cases[] = {
        {CDInterpolationLinear, 0, 10, 0.5f, 5.0f},
        {CDInterpolationLinear, 0, 10, 1.0f, 10.0f},
        {CDInterpolationLinear, 0, 10, 1.5f, 10.0f},
        {CDInterpolationSCurve, 0, 1, 0.25f, 0.15625f},
        {CDInterpolationExponential, 0, 1, 0.0f, 0.0f},
        {CDInterpolationExponential, 0, 1, 0.5f, 0.03125f - 0.001f},
        {CDInterpolationExponential, 1, 0, 0.5f, 0.03125f},
        {7, 3, 9, 0.5f, 0.0f},
        {7, 3, 9, 1.0f, 9.0f},
    };
    for (const Case& c : cases) {
        CDFloatInterpolator interpolator(c.type, c.start, c.end);
        EXPECT_NEAR(interpolator.interpolate(c.t), c.expected, 1e-6) << c.type << " at " << c.t;
    }
}

TEST(CDPropertyModifier, FaderSetsEndGainThenStopsItsSource)
{
    auto engine = CDSoundEngine::create();
    std::vector<char> pcm(8000, 0);
    ASSERT_TRUE(engine->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, 8000, 8000));
    auto source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    // The 8000 bytes last only half a second, so without looping the source could run out by
    // itself and hide whether the fader stopped it.
    source->setLooping(true);
    ASSERT_TRUE(source->play());

    CDSoundSourceFader fader(source, CDInterpolationLinear, 1.0f, 0.2f);
    fader.setStopTargetWhenComplete(true);
    fader.modify(0.5f);
    // Halfway from 1.0 to 0.2 is 0.6, and the source must keep playing until position 1.
    EXPECT_NEAR(source->gain(), 0.6f, 1e-6);
    EXPECT_TRUE(source->isPlaying());
    fader.modify(1.0f);
    EXPECT_NEAR(source->gain(), 0.2f, 1e-6);
    EXPECT_FALSE(source->isPlaying());

    // Only the end value and the curve change; the start stays 1.0, so position 0.25 gives 1 -
    // 0.15625 = 0.84375.
    fader.setEndValue(0.0f);
    fader.setInterpolationType(CDInterpolationSCurve);
    EXPECT_EQ(fader.interpolationType(), CDInterpolationSCurve);
    fader.modify(0.25f);
    EXPECT_NEAR(source->gain(), 1.0f - 0.15625f, 1e-6);

    CDSoundEngineFader engineFader(engine, CDInterpolationLinear, 0.0f, 0.8f);
    engineFader.modify(0.5f);
    EXPECT_NEAR(engine->masterGain(), 0.4f, 1e-6);
}

// Logs every setter call, even one that changes nothing, so needless repeats show up.
class RecordingTarget : public CDAudioInterruptProtocol {
public:
    bool mute() const override { return muted; }
    void setMute(bool mute) override
    {
        muted = mute;
        calls.push_back(mute ? "mute" : "unmute");
    }
    bool enabled() const override { return on; }
    void setEnabled(bool enabled) override
    {
        on = enabled;
        calls.push_back(enabled ? "enable" : "disable");
    }
    bool muted = false;
    bool on = true;
    std::vector<std::string> calls;
};

TEST(CDAudioInterruptTargetGroup, PassesChangesOnAndPrimesNewChildren)
{
    CDAudioInterruptTargetGroup group;
    auto first = std::make_shared<RecordingTarget>();
    group.addAudioInterruptTarget(first);
    // A new child is given the group's current state at once, mute first and then enabled.
    EXPECT_EQ(first->calls, (std::vector<std::string>{"unmute", "enable"}));
    group.setMute(true);
    // The repeated value is not passed on, so the log below holds a single mute entry.
    group.setMute(true);
    auto late = std::make_shared<RecordingTarget>();
    group.addAudioInterruptTarget(late);
    EXPECT_TRUE(late->muted);
    group.setMute(false);
    group.setEnabled(false);
    EXPECT_EQ(first->calls, (std::vector<std::string>{"unmute", "enable", "mute", "unmute", "disable"}));
    group.removeAudioInterruptTarget(first);
    // The removed target no longer hears from the group and stays as it was last set, disabled.
    group.setEnabled(true);
    EXPECT_FALSE(first->on);
    EXPECT_TRUE(late->on);
    EXPECT_EQ(group.count(), 1u);
}

} // namespace
