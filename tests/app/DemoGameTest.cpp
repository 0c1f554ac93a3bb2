// The demo game without its server: the login screen's status line and the
// client's log both say what happened, whether no server was given or the
// one given refused the connection.

#include "support/ChildEnvironment.h"
#include "support/TempTree.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <png.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace demogame {

// Runs the client with the demo's resources, E2D_DEMO_PORT set to port (or
// removed when empty), its output into logPath and its preferences in the
// folder `writable` (not the user's); the exit status, or -1.
int runClient(const std::string& port, const std::string& shot, const std::string& logPath, const std::string& writable)
{
    std::vector<std::string> args = {E2D_CLIENT_PATH, "--res", E2D_RES_DIR, "--frames", "60", "--screenshot", shot};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> settings = {"E2D_WRITABLE_PATH=" + writable};
    if (!port.empty())
        settings.push_back("E2D_DEMO_PORT=" + port);
    e2d::test::ChildEnvironment env(std::move(settings), {"E2D_DEMO_PORT="});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.get());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A loopback port nobody listens on: bound, then let go.
int freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

// The columns the status line's white text spans in the bottom 30 rows;
// 0 without any.
int statusWidth(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        return 0;
    const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    int left = width, right = -1;
    for (int y = height - 30; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    return right < left ? 0 : right - left + 1;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(DemoGameTest, WithoutItsServerTheScreenAndTheLogSayWhatHappened)
{
    const e2d::test::TempTree temp;
    const std::string dir = temp.root();
    const int port = freePort();
    ASSERT_GT(port, 0);
    struct Case {
        const char* what;
        std::string port;
        std::string screen; // the status line after the demo pressed log-in
        std::string log;
    };
    const Case cases[] = {
        {"no port", "", "NO SERVER: SET E2D_DEMO_PORT", "demo: no server: E2D_DEMO_PORT is not set"},
        {"not a port", "70000", "NO SERVER: E2D_DEMO_PORT IS NO PORT",
         "demo: no server: E2D_DEMO_PORT '70000' is not a port"},
        {"refused", std::to_string(port), "CANNOT CONNECT TO 127.0.0.1:" + std::to_string(port),
         "demo: cannot connect to 127.0.0.1:" + std::to_string(port)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shot = dir + "login.png", log = dir + "client.log";
        ASSERT_EQ(runClient(c.port, shot, log, dir + "writable"), 0);
        const std::string text = readAll(log);
        EXPECT_NE(text.find(c.log), std::string::npos) << text;
        // The demo's font advances 12 pixels a character; the last one is
        // at most 10 wide.
        const int expected = static_cast<int>(c.screen.size()) * 12 - 2;
        EXPECT_NEAR(statusWidth(shot), expected, 8) << "the status line is not \"" << c.screen << "\"";
        std::remove(shot.c_str());
        std::remove(log.c_str());
    }
}

} // namespace demogame
