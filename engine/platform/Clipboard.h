#pragma once
// The general clipboard, as text. Linux: the system clipboard while a window
// is open, otherwise a process-local one (headless runs and tests). Main
// thread only.

#include <string>

namespace e2d {

class Clipboard {
public:
    static void setText(const std::string& text);
    static std::string getText();
};

} // namespace e2d
