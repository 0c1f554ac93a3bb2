#pragma once
// The owner of the GL view. loadView makes the view the launch options ask
// for (a headless surface, or a window) with the GL context attributes the
// application set; the rest answers what the screen may do while it shows.
// Orientation masks are bits 1 << orientation: 2 portrait, 4 upside down,
// 8 landscape right, 16 landscape left. Main thread only.

#include <string>

namespace e2d {

class GLView;
struct LaunchOptions;

class RootViewController {
public:
    static constexpr int kSupportedOrientations = 2 | 8 | 16; // portrait and both landscapes: 26
    static constexpr int kScreenEdgesDeferringSystemGestures = 15;

    RootViewController() = default;
    ~RootViewController();
    RootViewController(const RootViewController&) = delete;
    RootViewController& operator=(const RootViewController&) = delete;

    // The view (retained here); null and *error when no surface can be made.
    GLView* loadView(const LaunchOptions& options, std::string* error);
    GLView* getView() const { return _view; }

    int supportedInterfaceOrientations() const { return kSupportedOrientations; }
    bool shouldAutorotate() const { return true; }
    bool prefersStatusBarHidden() const { return true; }
    int preferredScreenEdgesDeferringSystemGestures() const { return kScreenEdgesDeferringSystemGestures; }

private:
    GLView* _view = nullptr;
};

} // namespace e2d
