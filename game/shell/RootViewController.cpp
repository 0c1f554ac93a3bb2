#include "shell/RootViewController.h"

#include "math/Rect.h"
#include "platform/GLSurface.h"
#include "platform/linux/GLViewImpl.h"
#include "shell/LaunchOptions.h"

namespace e2d {

RootViewController::~RootViewController()
{
    if (_view)
        _view->release();
}

GLViewImpl* RootViewController::loadView(const LaunchOptions& options, std::string* error)
{
    if (_view)
        return _view;
    GLViewImpl* view = nullptr;
    if (options.window) {
        if (!GLSurface::isDisplayAvailable()) {
            if (error)
                *error = "a window needs a display (DISPLAY or WAYLAND_DISPLAY)";
            return nullptr;
        }
        view = GLViewImpl::createWithRect(
            options.title, Rect(0, 0, static_cast<float>(options.width), static_cast<float>(options.height)));
    } else {
        view = GLViewImpl::createHeadless(options.title, options.width, options.height);
    }
    if (!view) {
        if (error)
            *error =
                std::string("no ") + (options.window ? "windowed" : "headless") + " GL surface (see the log above)";
        return nullptr;
    }
    view->retain();
    _view = view;
    return _view;
}

} // namespace e2d
