#pragma once
// Shared by the scene reader and scene component tests: the studio fixture
// on OpenAL's "null" output (chosen before the first device opens), a small
// WAV writer, and the scene reader, the armature data, the UI file reader and
// the audio engine dropped after every test.

#include "editor-support/studio/StudioFixture.h"

#include "audio/AudioSession.h"
#include "audio/SimpleAudioEngine.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/gui/GUIReader.h"
#include "editor-support/studio/scene/SceneReader.h"
#include "fixtures/SceneFixtures.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace e2d::test {

class SceneFixture : public StudioFixture {
protected:
    void SetUp() override
    {
        // Before the first device of the process opens.
        setenv("ALSOFT_DRIVERS", "null", 1);
        StudioFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        AudioSession::shared().reset();
    }

    void TearDown() override
    {
        ::studio::SceneReader::destroyInstance();
        ::studio::ArmatureDataManager::destroyInstance();
        ::studio::GUIReader::destroyInstance();
        SimpleSound::SimpleAudioEngine::end();
        StudioFixture::TearDown();
    }

    // Half a second of silent 16-bit mono PCM.
    static std::string wav()
    {
        const std::uint32_t frames = 11025, dataSize = frames * 2;
        std::string out = "RIFF";
        auto put = [&out](std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        };
        put(36 + dataSize, 4);
        out += "WAVEfmt ";
        put(16, 4);
        put(1, 2);
        put(1, 2);
        put(22050, 4);
        put(44100, 4);
        put(2, 2);
        put(16, 2);
        out += "data";
        put(dataSize, 4);
        out.append(dataSize, '\0');
        return out;
    }
};

} // namespace e2d::test
