/*
 * Paces frames and hands the director the time between them. run() picks its clock on each pass: a
 * view with a display refresh gets sleeping slots on the measured clock, otherwise a fixed clock
 * advances by one step. Both paths go through doCaller, which turns a time stamp into the delta
 * passed to mainLoop. The flags _running, _appActive and _destroyPending are how code called from
 * inside a frame steers the loop.
 */
#include "platform/FrameDriver.h"

#include "base/Log.h"
#include "platform/GLView.h"
#include "platform/PlatformDirectorSeam.h"

#include <chrono>
#include <thread>

namespace e2d {

namespace {

FrameDriver* s_frameDriver = nullptr;
double (*s_frameDriverClock)() = nullptr;
std::function<void(bool)> s_frameDriverActivityListener;

double framedriverSteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

GLView* framedriverView()
{
    PlatformDirectorSeam* director = PlatformDirectorSeam::get();
    return director ? director->getOpenGLView() : nullptr;
}

} // namespace

FrameDriver* FrameDriver::getInstance()
{
    if (!s_frameDriver)
        s_frameDriver = new FrameDriver();
    return s_frameDriver;
}

// The global is cleared first, so getInstance called later in the same frame makes a fresh driver.
// Inside run() the object is still in use, so deletion is left to the end of run().
void FrameDriver::destroyInstance()
{
    FrameDriver* driver = s_frameDriver;
    if (!driver)
        return;
    s_frameDriver = nullptr;
    driver->stopMainLoop();
    if (driver->_inLoop)
        driver->_destroyPending = true;
    else
        delete driver;
}

double FrameDriver::now()
{
    return s_frameDriverClock ? s_frameDriverClock() : framedriverSteadySeconds();
}

void FrameDriver::setClockForTesting(double (*clock)())
{
    s_frameDriverClock = clock;
}

void FrameDriver::startMainLoop()
{
    stopMainLoop();
    _running = true;
    if (GLView* view = framedriverView())
        view->setSwapInterval(_interval);
}

void FrameDriver::stopMainLoop()
{
    _running = false;
}

// The product is truncated: 0.04 s gives 2.4, so a frame every 2 refreshes; 0.01 s gives 0.6,
// which is raised to 1. A stopped loop is running after this call. Called from inside a frame,
// _running is true again before run() tests it, so the loop goes on with the new step.
void FrameDriver::setAnimationInterval(double seconds)
{
    stopMainLoop();
    int interval = static_cast<int>(seconds * 60.0);
    if (interval < 1) {
        // A frame every 0 refreshes means nothing to a display; one per
        // refresh is the fastest the surface can show.
        log("FrameDriver: animation interval %g s is shorter than one refresh; running a frame every refresh", seconds);
        interval = 1;
    }
    _interval = interval;
    startMainLoop();
}

void FrameDriver::setAppActive(bool active)
{
    if (active == _appActive)
        return;
    // The time base moves first, so time spent inactive is not counted in the next delta.
    if (active)
        initLastDisplayTime();
    _appActive = active;
    // A copy: the listener may replace itself.
    if (std::function<void(bool)> listener = s_frameDriverActivityListener)
        listener(active);
}

void FrameDriver::setActivityListener(std::function<void(bool active)> listener)
{
    s_frameDriverActivityListener = std::move(listener);
}

void FrameDriver::initLastDisplayTime()
{
    _lastDisplayTime = now() - _interval * (1.0 / 60.0);
}

bool FrameDriver::doCaller(double timestamp)
{
    if (!_running || !_appActive)
        return false;
    GLView* view = framedriverView();
    if (view)
        view->makeContextCurrent();
    double dt = timestamp - _lastDisplayTime;
    // Stored before the frame runs, so a frame that calls initLastDisplayTime keeps its new base.
    // No member is read after mainLoop: outside run(), destroyInstance deletes the driver at once.
    _lastDisplayTime = timestamp;
    if (PlatformDirectorSeam* director = PlatformDirectorSeam::get())
        director->mainLoop(static_cast<float>(dt));
    return true;
}

long FrameDriver::run(long maxFrames)
{
    _inLoop = true;
    long frames = 0;
    bool started = false;
    double nextSlot = 0.0;
    while (_running && !_destroyPending && (maxFrames <= 0 || frames < maxFrames)) {
        GLView* view = framedriverView();
        if (view && view->windowShouldClose())
            break;
        double step = _interval / 60.0;
        if (view && view->hasDisplayRefresh()) {
            if (view->isIconified()) {
                setAppActive(false);
                view->pollEvents();
                // No frame paces the loop here, so the sleep keeps it from spinning while it polls
                // for the window's return.
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
                started = false;
                continue;
            }
            setAppActive(true);
            double t = now();
            if (!started) {
                // The first frame, and the first after an iconified spell, gets a delta of one
                // step and runs without waiting.
                _lastDisplayTime = t - step;
                nextSlot = t;
                started = true;
            }
            // Swapping may or may not wait for the display (a virtual
            // server never does), so the slot is kept here as well.
            if (t < nextSlot) {
                std::this_thread::sleep_for(std::chrono::duration<double>(nextSlot - t));
                t = now();
            }
            // Slots keep their grid unless the frame is over a step late. With a 16.7 ms step and
            // a slot at 100, a frame at 105 leaves the next at 116.7; one at 130 restarts the grid
            // at 146.7, so missed slots are not made up in a burst.
            nextSlot = (t - nextSlot > step) ? t + step : nextSlot + step;
            if (doCaller(t))
                ++frames;
        } else {
            if (!started) {
                _lastDisplayTime = _fixedClock;
                started = true;
            }
            // The clock is a member, so a second run() continues from where the first ended.
            _fixedClock += step;
            if (doCaller(_fixedClock))
                ++frames;
            else
                break; // nothing headless can make the application active again
        }
    }
    _inLoop = false;
    // Nothing but the local frame count may be used after this.
    if (_destroyPending)
        delete this;
    return frames;
}

} // namespace e2d
