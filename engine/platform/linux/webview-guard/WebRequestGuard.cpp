// Loaded by the browser engine into each web process of a web view: every
// request a page makes (the page itself, its frames, scripts, images,
// styles, media, fetches) that names a file outside the resource folders is
// cancelled before anything reads the file, so a page learns neither the
// bytes of such a file nor whether it exists. The folders come from the
// view's host when the process starts and again whenever they change (the
// message "resource-folders": an array of real paths, and the base URL of
// the page the game gave as a string, "" when none: the engine asks for
// that page's base, which it does not read). It also bounds the text of the
// pages' dialogs (DialogGuard.h), their history URLs and titles
// (PageTextGuard.h), counts the frames they drop (FrameGuard.h), and runs
// the game's scripts, weighing their results
// before they leave the process (ScriptGuard.h).

#include "DialogGuard.h"
#include "FileReach.h"
#include "FrameGuard.h"
#include "PageTextGuard.h"
#include "ScriptGuard.h"

#include <wpe/webkit-web-extension.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// At most this many folders, each at most this long, are taken from the host.
constexpr std::size_t kGuardMaxFolders = 256;
constexpr std::size_t kGuardMaxFolderLength = 4096;

std::vector<std::string> g_guardFolders;
std::string g_guardStringBase;
// The string page's own request for its base, once after each time the
// host names it; any later request for it is an ordinary one.
bool g_guardStringBaseOnce = false;

void guardSetFolders(GVariant* parameters)
{
    g_guardFolders.clear();
    g_guardStringBase.clear();
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ass)")))
        return;
    GVariant* folders = nullptr;
    const char* base = nullptr;
    g_variant_get(parameters, "(@as&s)", &folders, &base);
    if (std::strlen(base) <= kGuardMaxFolderLength)
        g_guardStringBase = base;
    g_guardStringBaseOnce = !g_guardStringBase.empty();
    GVariantIter iter;
    g_variant_iter_init(&iter, folders);
    const char* folder = nullptr;
    while (g_variant_iter_next(&iter, "&s", &folder)) {
        const std::size_t length = std::strlen(folder);
        if (g_guardFolders.size() >= kGuardMaxFolders)
            break;
        if (length == 0 || length > kGuardMaxFolderLength || folder[0] != '/')
            continue;
        g_guardFolders.emplace_back(folder);
    }
    g_variant_unref(folders);
}

// The string page's base is the game's own page, which the engine does
// not read from a file: its load's request is reached unless something
// outside the folders is there to read. A later request for it (a page
// framing or fetching ".") is any other file's, and a folder's is not.
bool guardReaches(const char* uri)
{
    if (g_guardStringBaseOnce && g_guardStringBase == uri) {
        g_guardStringBaseOnce = false;
        return e2d::webviewStringBaseReachable(uri, g_guardFolders);
    }
    return e2d::webviewFileReachable(uri, g_guardFolders);
}

gboolean guardOnSendRequest(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*, gpointer)
{
    const char* uri = webkit_uri_request_get_uri(request);
    // Cancelled: the page sees a failed request.
    return uri && !guardReaches(uri);
}

void guardOnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer)
{
    g_signal_connect(page, "send-request", G_CALLBACK(guardOnSendRequest), nullptr);
}

gboolean guardOnMessage(WebKitWebExtension*, WebKitUserMessage* message, gpointer)
{
    if (std::strcmp(webkit_user_message_get_name(message), "resource-folders") != 0)
        return FALSE;
    guardSetFolders(webkit_user_message_get_parameters(message));
    return TRUE;
}

} // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* folders)
{
    guardSetFolders(const_cast<GVariant*>(folders));
    e2d::guardInstallDialogBound();
    e2d::guardInstallPageTextBound();
    e2d::guardInstallFrameCount();
    e2d::guardInstallScriptRunner(extension);
    g_signal_connect(extension, "page-created", G_CALLBACK(guardOnPageCreated), nullptr);
    g_signal_connect(extension, "user-message-received", G_CALLBACK(guardOnMessage), nullptr);
}
