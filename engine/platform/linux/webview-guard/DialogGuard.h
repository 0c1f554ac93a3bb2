#pragma once
// Inside the web processes of web views: a dialog (alert, confirm, prompt)
// whose text is longer than the view's host takes is never shown. The engine
// would copy it into the host before the host hears of it, so it is
// stopped in the page's own process: the page's dialog functions, set on
// every frame's window before the page's scripts run, measure the text
// once converted and pass it on only when it fits; a longer one is reported
// to the host (the message "dialog-too-long": the dialog's kind and its
// length in characters), which stops the page, and the call answers as a
// closed dialog does.

namespace e2d {

// Characters of a dialog's text (its message and a prompt's answer).
constexpr double kGuardMaxDialogCharacters = 65536;

// Watches every frame of every page the web process makes.
void guardInstallDialogBound();

} // namespace e2d
