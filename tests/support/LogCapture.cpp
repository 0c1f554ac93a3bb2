/*
 * Routes the engine's log forwarder to a stack of live captures. Making a capture pushes its state
 * and points the forwarder at it; ending one takes its state off the stack and, if it was the
 * innermost, points the forwarder at the state below or clears it. Lines then go either to the
 * capture's handler or into its list, which the query methods read under the same mutex that
 * guards the appending.
 */
#include "support/LogCapture.h"

#include "base/Log.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace e2d::test {

struct LogCapture::State {
    mutable std::mutex mutex; // guards lines
    std::vector<std::string> lines;
    LineHandler onLine;
};

std::vector<std::shared_ptr<LogCapture::State>>& LogCapture::live()
{
    static std::vector<std::shared_ptr<State>> states;
    return states;
}

void LogCapture::installInnermost()
{
    if (live().empty()) {
        setLogForwarder({});
        return;
    }
    std::shared_ptr<State> state = live().back();
    // The lambda holds its own reference to the state, so a line still being delivered after the
    // capture is destroyed has somewhere valid to go.
    setLogForwarder([state](const std::string& line) {
        // The handler is set in the constructor before the forwarder is installed and not changed
        // afterwards, so it is read without the lock. It is also called without it.
        if (state->onLine) {
            state->onLine(line);
            return;
        }
        std::lock_guard<std::mutex> lock(state->mutex);
        state->lines.push_back(line);
    });
}

LogCapture::LogCapture() : LogCapture(LineHandler()) {}

LogCapture::LogCapture(LineHandler onLine) : _state(std::make_shared<State>())
{
    _state->onLine = std::move(onLine);
    live().push_back(_state);
    installInnermost();
}

LogCapture::~LogCapture()
{
    stop();
}

void LogCapture::stop()
{
    // The destructor calls stop as well, so a capture already ended by hand leaves here and does
    // not disturb the forwarder a second time.
    if (!_live)
        return;
    _live = false;
    std::vector<std::shared_ptr<State>>& states = live();
    const auto mine = std::find(states.begin(), states.end(), _state);
    if (mine == states.end())
        return;
    // Ended before a capture made inside it: that one goes on capturing.
    const bool innermost = mine + 1 == states.end();
    states.erase(mine);
    if (innermost)
        installInnermost();
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    return _state->lines;
}

std::size_t LogCapture::size() const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    return _state->lines.size();
}

std::string LogCapture::line(std::size_t index) const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    return index < _state->lines.size() ? _state->lines[index] : std::string();
}

std::string LogCapture::last() const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    return _state->lines.empty() ? std::string() : _state->lines.back();
}

// Counts lines, not occurrences: a line holding the part twice adds one. An empty part matches
// each line.
std::size_t LogCapture::count(const std::string& part) const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    std::size_t n = 0;
    for (const std::string& line : _state->lines)
        n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    _state->lines.clear();
}

} // namespace e2d::test
