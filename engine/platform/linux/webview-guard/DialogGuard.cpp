#include "DialogGuard.h"

#include "GuardInstall.h"

#include <wpe/webkit-web-extension.h>

namespace e2d {

namespace {

// Runs before any of the page's scripts, so what it keeps (the engine's own
// dialog functions, String, Reflect.apply) is what the page cannot change
// later. Each text is converted once: what was measured is what is shown.
const char* const kDialogBoundScript = R"JS((function (w, limit, tooLong) {
    var text = String;
    var apply = Reflect.apply;
    ['alert', 'confirm', 'prompt'].forEach(function (name) {
        var shown = w[name];
        if (typeof shown !== 'function')
            return;
        w[name] = function (message, answer) {
            var count = arguments.length;
            // As the engine reads them: an absent text is empty, but an
            // alert's undefined reads "undefined".
            var m = count > 0 && (message !== undefined || name === 'alert') ? text(message) : '';
            var a = count > 1 && answer !== undefined ? text(answer) : '';
            if (m.length + a.length > limit) {
                tooLong(name, m.length + a.length);
                return name === 'confirm' ? false : name === 'prompt' ? null : undefined;
            }
            return apply(shown, w, count > 1 ? [m, a] : count > 0 ? [m] : []);
        };
    });
}))JS";

void guardDialogTooLong(const char* kind, double length, gpointer data)
{
    guardTellView(data, "dialog-too-long", g_variant_new("(sd)", kind ? kind : "", length));
}

void guardOnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    guardInstallInWindow(world, page, frame, kDialogBoundScript, {kGuardMaxDialogCharacters},
                         G_CALLBACK(guardDialogTooLong), {G_TYPE_STRING, G_TYPE_DOUBLE});
}

} // namespace

void guardInstallDialogBound()
{
    guardWatchEveryWindow(G_CALLBACK(guardOnWindowObjectCleared));
}

} // namespace e2d
