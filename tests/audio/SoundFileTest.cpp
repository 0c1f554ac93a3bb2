/*
 * Checks that a sound file object gives back exactly the descriptors it took, on refusal as well
 * as after a full read. The measure throughout is the number of entries in the process's
 * descriptor directory, taken before and after. The refusal test also opens files of its own from
 * inside the log callback, so that they take the numbers a refusal has just freed; a second close
 * of such a number would hit one of them.
 */
#include "audio/SoundFile.h"

#include "audio/support/AudioTestSupport.h"
#include "base/Log.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <ostream>
#include <vector>

using e2d::SoundFile;
using namespace e2d::test;

namespace {

int openDescriptors()
{
    int count = 0;
    // Opening the directory uses a descriptor that is itself listed, so each result is one higher
    // than the caller's own total. The extra one cancels out when two results are compared.
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    while (dirent* entry = ::readdir(dir))
        count += entry->d_name[0] != '.';
    ::closedir(dir);
    return count;
}

struct RefusedCase {
    const char* name;
    const char* line; // what the refusal says
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoundFileRefusal : public ::testing::TestWithParam<RefusedCase> {};

// Descriptors opened while a file is refused (here by the refusal's own log
// line, the moment between the library giving up and the file being let go)
// belong to whoever opened them: the refusal closes only what it opened.
TEST_P(SoundFileRefusal, ClosesOnlyItsOwnDescriptors)
{
    const RefusedCase& c = GetParam();
    TempTree tree;
    const std::string path = tree.path(c.name);
    // This case needs a well-formed WAV that fails only on its channel count, one above the
    // maximum; the other case gets bytes that merely begin like a RIFF file.
    if (std::string(c.name) == "many-channels.wav") {
        ASSERT_TRUE(
            writeTone(path, ToneShape{22050, int(SoundFile::MAX_CHANNELS) + 1, 100, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    } else {
        std::ofstream(path, std::ios::binary) << "RIFF nonsense";
    }
    const std::string canaryPath = tree.path("canary");
    std::ofstream(canaryPath) << "canary";
    struct stat canary {};
    ASSERT_EQ(::stat(canaryPath.c_str(), &canary), 0);

    const int before = openDescriptors();
    std::vector<int> opened;
    std::vector<std::string> lines;
    LogCapture logCapture([&](const std::string& line) {
        lines.push_back(line);
        // The lowest free numbers, the ones a refusal might have let go.
        for (int i = 0; i < 4; ++i)
            opened.push_back(::open(canaryPath.c_str(), O_RDONLY | O_CLOEXEC));
    });
    {
        SoundFile file;
        EXPECT_NE(file.open(path), 0);
        EXPECT_FALSE(file.isOpen());
    }
    logCapture.stop();

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    // Four opens for the single log line.
    ASSERT_EQ(opened.size(), 4u);
    for (int fd : opened) {
        struct stat now {};
        EXPECT_EQ(::fstat(fd, &now), 0) << "descriptor " << fd << " was closed under its owner";
        // A number that was closed and then reused would still pass fstat, so the inode shows
        // whether it still refers to the canary.
        EXPECT_EQ(now.st_ino, canary.st_ino) << "descriptor " << fd;
        ::close(fd);
    }
    EXPECT_EQ(openDescriptors(), before) << "the refusal leaves no descriptor open";
}

const RefusedCase kRefusedCases[] = {
    {"not-audio.wav", "Format not recognised"},
    {"many-channels.wav", "channel count out of range"},
};

INSTANTIATE_TEST_SUITE_P(Files, SoundFileRefusal, ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                             // Test names allow only letters, digits and underscores, so
                             // "not-audio.wav" becomes "not_audio".
                             std::string name;
                             for (const char* p = info.param.name; *p && *p != '.'; ++p)
                                 name += *p == '-' ? '_' : *p;
                             return name;
                         });

TEST(SoundFileTest, AFileReadToItsEndLeavesNoDescriptorOpen)
{
    TempTree tree;
    const std::string path = tree.path("tone.wav");
    ASSERT_TRUE(writeTone(path, ToneShape{22050, 2, 500, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    const int before = openDescriptors();
    {
        SoundFile file;
        ASSERT_EQ(file.open(path), 0);
        // Room for 600 stereo frames against 500 in the file, so the read must come back short.
        std::vector<int16_t> frames(2 * 600);
        EXPECT_EQ(file.readFrames16(600, frames.data()), 500);
        // Reaching the end does not close the file; its one descriptor stays until the object is
        // destroyed.
        EXPECT_EQ(openDescriptors(), before + 1);
    }
    EXPECT_EQ(openDescriptors(), before);
}

} // namespace
