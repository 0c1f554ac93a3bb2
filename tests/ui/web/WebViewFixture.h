#pragma once
// The web view tests' fixture: a running scene with a web view of 100 x 60
// at (20, 30), its reports logged, and waits that run frames until what is
// awaited happens (the engine's first frame takes about half a second), the
// engine log, and this program's own resident memory.

#include "ui/UIFixture.h"

#include "platform/linux/webview/WebViewLinux.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/WebProcesses.h"
#include "ui/views/WebView.h"
#include "ui/views/WebViewImpl.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2d {
namespace webtest {

using experimental::ui::WebView;

inline constexpr std::uint32_t kBlack = 0x000000FFu, kRed = 0xFF0000FFu, kGreen = 0x00FF00FFu, kBlue = 0x0000FFFFu,
                               kYellow = 0xFFFF00FFu;

using test::residentBytes;
using test::webProcessChildren;

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_heap_size();
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes this program holds: its resident size, less what the address
// sanitizer's allocator keeps free for reuse (the freed blocks it holds back
// and the pages it never gives back), which would hide what is kept. The
// allocator's figures are read on both sides of the resident size and the
// reading taken again while they move (other threads allocate and free
// beside it), so all three belong to one moment.
inline std::size_t ownResidentBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    std::size_t bytes = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::size_t heap = __sanitizer_get_heap_size();
        const std::size_t live = __sanitizer_get_current_allocated_bytes();
        bytes = residentBytes(::getpid());
        const std::size_t heapAfter = __sanitizer_get_heap_size();
        const std::size_t liveAfter = __sanitizer_get_current_allocated_bytes();
        const std::size_t drift = (heap > heapAfter ? heap - heapAfter : heapAfter - heap) +
                                  (live > liveAfter ? live - liveAfter : liveAfter - live);
        if (drift < (std::size_t(1) << 20)) {
            if (heap > live)
                bytes -= std::min(bytes, heap - live);
            break;
        }
    }
    return bytes;
#else
    return residentBytes(::getpid());
#endif
}

inline bool processGone(int pid)
{
    return ::access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0;
}

// An answer of a test server held until the test lets it go (a minute at
// most, a bound of failure only): a page that asks for it synchronously is
// held still in its script, and whatever the engine sends its web process
// meanwhile waits for it.
class HeldAnswer {
public:
    HeldAnswer(e2dtest::TestHttpServer& server, const std::string& path) : _path(path)
    {
        server.route(path, [state = _state](const e2dtest::TestHttpServer::Request&) {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->opened.wait_for(lock, std::chrono::seconds(60), [&] { return state->open; });
            return e2dtest::TestHttpServer::html("held");
        });
    }
    ~HeldAnswer() { letGo(); }
    HeldAnswer(const HeldAnswer&) = delete;
    HeldAnswer& operator=(const HeldAnswer&) = delete;

    // The script that asks for it and waits (the page's own origin).
    std::string script() const
    {
        return "var held = new XMLHttpRequest(); held.open('GET', '" + _path + "', false); held.send();";
    }
    void hold() { set(false); }
    void letGo() { set(true); }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };

    void set(bool open)
    {
        {
            std::lock_guard<std::mutex> lock(_state->mutex);
            _state->open = open;
        }
        _state->opened.notify_all();
    }

    std::string _path;
    std::shared_ptr<State> _state = std::make_shared<State>();
};

class WebViewTest : public test::UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!WebViewLinux::isEngineAvailable())
            E2D_MISSING_DEPENDENCY("the browser engine's off-screen backend is not installed");
        tree.write("page.html", page("#ff0000", "page"));
        tree.write("next.html", page("#0000ff", "next"));
        logCapture.emplace();
    }

    void TearDown() override
    {
        logCapture.reset();
        ::unsetenv("E2D_WEBVIEW_MEMORY_MB");
        WebViewLinux::setScriptTimeout(0.0);
        WebViewLinux::setCleanRequestTimeout(0.0);
        WebViewLinux::setHostTimeouts(0.0, 0.0);
        WebViewLinux::setHostProgram("");
        WebViewLinux::setBudgetClock(WebHostBudgetClock::Steady);
        if (scene)
            scene->removeAllChildren();
        PoolManager::getInstance()->getCurrentPool()->clear();
        UIFixture::TearDown();
    }

    // A page of one colour with a green box in its top-left corner.
    static std::string page(const std::string& colour, const std::string& title)
    {
        return "<html><head><title>" + title + "</title></head><body style='margin:0;background:" + colour +
               "'><div style='width:40px;height:20px;background:#00ff00'></div></body></html>";
    }

    // A widget of 100 x 60 at (20, 30); its page's top-left corner is the
    // design point (20, 90).
    WebView* makeWebView(bool onStage = true)
    {
        runScene();
        WebView* web = WebView::create();
        EXPECT_NE(web, nullptr);
        web->setContentSize(Size(100, 60));
        web->setAnchorPoint(Vec2::ZERO);
        web->setPosition(Vec2(20, 30));
        web->setOnDidFinishLoading([this](WebView*, const std::string& url) { log.push_back("finish " + url); });
        web->setOnDidFailLoading([this](WebView*, const std::string& url) { log.push_back("fail " + url); });
        web->setOnJSCallback([this](WebView*, const std::string& url) { log.push_back("js " + url); });
        if (onStage)
            scene->addChild(web);
        return web;
    }

    // Takes the view off the stage and lets it go; its host ends with it.
    void closeView(WebView* web)
    {
        web->removeFromParent();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    static WebViewLinux* nativeOf(WebView* web) { return static_cast<WebViewLinux*>(web->getImpl()->getNativeView()); }

    std::string fileURL(const std::string& name) { return WebViewLinux::fileURLForPath(tree.path(name)); }

    // Runs frames until `done` holds; false after `seconds`.
    bool waitFor(const std::function<bool()>& done, double seconds = 30.0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            runFrames(1);
            // Leaves the processor to the engine's processes between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Runs frames until `done` holds, for as long as the engine gets on
    // with its work: false once `progress` has not moved for `stall`
    // seconds (a busy machine slows the engine, never stops it).
    bool waitWhileProgressing(const std::function<bool()>& done, const std::function<std::size_t()>& progress,
                              double stall = 60.0)
    {
        std::size_t last = progress();
        auto movedAt = std::chrono::steady_clock::now();
        while (!done()) {
            const std::size_t now = progress();
            if (now != last) {
                last = now;
                movedAt = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - movedAt > std::chrono::duration<double>(stall)) {
                return false;
            }
            runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    bool logHas(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
    bool waitForLog(const std::string& entry)
    {
        return waitFor([&] { return logHas(entry); });
    }
    bool waitForColour(int x, int y, std::uint32_t colour)
    {
        return waitFor([&] { return colourAt(x, y) == colour; });
    }

    // The script's result once it arrives ("!" and the reason when it failed),
    // waited for up to `seconds`.
    std::string evaluate(WebView* web, const std::string& script, double seconds = 30.0)
    {
        std::string result;
        bool done = false;
        web->evaluateJS(script, [&](WebView* sender, bool ok, const std::string& text) {
            EXPECT_EQ(sender, web);
            result = ok ? text : "!" + text;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }, seconds)) << script;
        return result;
    }

    // An engine log line holding `text` was written.
    bool logged(const std::string& text) { return logCapture->contains(text); }

    // The engine log lines from line `from` on that hold `text`.
    std::vector<std::string> linesWith(const std::string& text, std::size_t from = 0)
    {
        const std::vector<std::string> all = logCapture->lines();
        std::vector<std::string> lines;
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].find(text) != std::string::npos)
                lines.push_back(all[i]);
        return lines;
    }
    std::size_t engineLogSize() { return logCapture->size(); }

    // Waits (up to 15 s) until no web process of an earlier view is left.
    void waitForEarlierProcessesToEnd()
    {
        const std::vector<int> earlier = webProcessChildren();
        ASSERT_TRUE(waitFor([&] { return std::all_of(earlier.begin(), earlier.end(), processGone); }, 15.0));
    }

    std::vector<std::string> log;
    // The engine's log lines of the test.
    std::optional<test::LogCapture> logCapture;
};

} // namespace webtest
} // namespace e2d
