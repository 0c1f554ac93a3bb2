#include "support/LogCapture.h"

#include "base/Log.h"

#include <mutex>
#include <utility>

namespace e2d::test {

namespace {

// The innermost live capture: the one the log goes to.
LogCapture* s_innermost = nullptr;

} // namespace

struct LogCapture::State {
    mutable std::mutex mutex; // guards lines
    std::vector<std::string> lines;
    LineHandler onLine;
};

LogCapture::LogCapture() : LogCapture(LineHandler()) {}

LogCapture::LogCapture(LineHandler onLine) : _state(std::make_shared<State>()), _outer(s_innermost)
{
    _state->onLine = std::move(onLine);
    s_innermost = this;
    install();
}

LogCapture::~LogCapture()
{
    stop();
}

void LogCapture::stop()
{
    if (!_live)
        return;
    _live = false;
    if (s_innermost == this) {
        s_innermost = _outer;
        if (_outer)
            _outer->install();
        else
            setLogForwarder({});
        return;
    }
    // Ended before a capture made inside it: that one now stands inside this
    // one's outer.
    for (LogCapture* inner = s_innermost; inner; inner = inner->_outer) {
        if (inner->_outer == this) {
            inner->_outer = _outer;
            break;
        }
    }
}

void LogCapture::install() const
{
    std::shared_ptr<State> state = _state;
    setLogForwarder([state](const std::string& line) {
        if (state->onLine) {
            state->onLine(line);
            return;
        }
        std::lock_guard<std::mutex> lock(state->mutex);
        state->lines.push_back(line);
    });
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
