#pragma once
// The one way a test takes the engine's log lines. A capture takes every
// line logged while it lives; ending it (stop, or its destructor, which runs
// however the test ends, a failed ASSERT included) gives the log back to
// whatever had it before: the capture it was made inside, or nobody. A
// forwarder set by hand and reset at the end of the test stays behind when
// the test returns early, pointing at the test's freed locals, and a later
// test's log line writes into freed memory.
//
// Captures are made and ended on the test's thread, innermost first. Lines
// may come from any thread: they are kept under a lock, in state that
// outlives the capture while a line is being handed over. A handler given
// instead is called on the logging thread, and must only touch what lives
// at least as long as the capture (declare it before the capture).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace e2d::test {

class LogCapture {
public:
    using LineHandler = std::function<void(const std::string&)>;

    // Keeps the lines.
    LogCapture();
    // Hands each line to onLine instead of keeping it.
    explicit LogCapture(LineHandler onLine);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Ends the capture before the destructor does; later calls do nothing.
    void stop();

    // The lines kept so far, without their newlines (a copy).
    std::vector<std::string> lines() const;
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // The line at index, or "" past the end (a failed count check then
    // reads as a mismatch rather than a crash).
    std::string line(std::size_t index) const;
    std::string last() const;
    // Lines containing part.
    std::size_t count(const std::string& part) const;
    bool contains(const std::string& part) const { return count(part) > 0; }
    void clear();

private:
    struct State;
    // The states of the live captures, outermost first: the log goes to the
    // last. Held here rather than through the captures themselves, so a
    // capture that failed to end leaves lines going astray, never a pointer
    // to a capture that is gone.
    static std::vector<std::shared_ptr<State>>& live();
    static void installInnermost();

    std::shared_ptr<State> _state;
    bool _live = true;
};

} // namespace e2d::test
