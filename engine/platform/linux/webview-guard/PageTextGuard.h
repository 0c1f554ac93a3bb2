#pragma once
// Inside the web processes of web views: the URLs a page gives its session
// history (history.pushState and replaceState) and its titles are bounded
// where the page sets them. A same-document URL change is no navigation, so
// the host is never asked about it, yet the engine keeps each such URL in
// the view's session history inside the host; a title is copied there
// as it is set. The page's history and title setters, set on every frame's
// window before the page's scripts run, convert the text once and measure
// it (a URL once resolved against the document's base): a URL past
// kGuardMaxHistoryURLCharacters, a title past kGuardMaxTitleCharacters or
// more titles than the rate below never reach the engine. The first one is
// reported to the host (the message "page-text-past-bound": what was
// passed, "pushState", "replaceState", "title" or "titles", and the length
// in characters), which stops the page; later ones are dropped.
//
// Titles are bounded where they are set as text: document.title, a title
// element's text, textContent, innerText and innerHTML, and the data of a
// text node inside it.

namespace e2d {

// Characters of a URL given to the session history (the navigation bound).
constexpr double kGuardMaxHistoryURLCharacters = 8192;
// Characters of one title.
constexpr double kGuardMaxTitleCharacters = 65536;
// Titles: a burst of this many, then this many a second (each frame apart).
constexpr double kGuardTitleBurst = 64;
constexpr double kGuardTitlesPerSecond = 16;

// Watches every frame of every page the web process makes.
void guardInstallPageTextBound();

} // namespace e2d
