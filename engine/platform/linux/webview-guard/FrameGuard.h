#pragma once
// Inside the web processes of web views: frames a page makes and drops are
// counted. The engine keeps about 3 KB in the view's host for each frame dropped
// while the host decides its navigation, until the page's web process
// ends, while a navigation of a frame that stays (the page's own bridge
// calls from its main frame, say) leaves nothing behind. So a web process's
// life is bounded by the frames its pages drop, not by their navigations.
// An observer set on every frame's document (and on every shadow root made
// there) before the page's scripts run counts the frames (iframe, frame,
// object, embed) in what is taken out of it, those inside the shadow roots
// of what is taken out included (open or closed, nested), and every
// kGuardDroppedFramesReport of them the host hears of them (the message
// "frames-dropped": how many were dropped since the last one).

namespace e2d {

constexpr double kGuardDroppedFramesReport = 64;

// Watches every frame of every page the web process makes.
void guardInstallFrameCount();

} // namespace e2d
