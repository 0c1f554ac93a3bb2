#include "platform/Clipboard.h"

#include "platform/linux/SdlWindowSurface.h"
#include "platform/linux/WindowSurface.h"

namespace e2d {

namespace {
// Stands in for the system clipboard when no window is open.
std::string s_clipboardText;
} // namespace

void Clipboard::setText(const std::string& text)
{
    if (!SdlWindowSurface::setClipboardText(text) && !WindowSurface::setClipboardText(text))
        s_clipboardText = text;
}

std::string Clipboard::getText()
{
    std::string text;
    if (SdlWindowSurface::getClipboardText(text) || WindowSurface::getClipboardText(text))
        return text;
    return s_clipboardText;
}

} // namespace e2d
