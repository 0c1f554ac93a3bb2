/*
 * Creates the GL view on the first successful loadView call, returns that same view on later calls
 * whatever their options, and releases it on destruction.
 */
#include "shell/RootViewController.h"

#include "platform/GLView.h"
#include "shell/LaunchOptions.h"

namespace e2d {

RootViewController::~RootViewController()
{
    if (_view)
        _view->release();
}

GLView* RootViewController::loadView(const LaunchOptions& options, std::string* error)
{
    if (_view)
        return _view;
    GLView* view = GLView::createForProgram(options.title, options.width, options.height, options.window, error);
    if (!view)
        return nullptr;
    view->retain();
    _view = view;
    return _view;
}

} // namespace e2d
