/*
 * Wraps the page's history and title setters in script and forwards the first breach of a bound to
 * the view's host. The installer connects a handler that runs the wrapping script in each window
 * as its window object is cleared. The wrappers convert and measure a text, then either call the
 * engine's original function or report once through the native callback. History URLs and titles
 * share one stopped flag per window, so a breach by either also blocks later titles and history
 * calls that carry a URL there. Calls outside the bounds' concern, such as pushState without a
 * URL, still go straight through.
 */
#include "PageTextGuard.h"

#include "GuardInstall.h"

#include <wpe/webkit-web-extension.h>

namespace e2d {

namespace {

// Runs before any of the page's scripts, so what it keeps (the engine's own
// setters and methods, String, Reflect.apply, the URL parser, the clock) is
// what the page cannot change later. Each text is converted once: what was
// measured is what is set. Whether an element is a title is asked of the
// element itself (its tag name through the kept getter), not of its
// prototype chain, which the page may change.
const char* const kPageTextBoundScript = R"JS((function (w, urlLimit, titleLimit, burst, perSecond, report) {
    var text = String, apply = Reflect.apply, own = Object.getOwnPropertyDescriptor;
    var define = Object.defineProperty, now = Date.now, min = Math.min;
    var URLMaker = w.URL;
    var getter = function (proto, name) {
        var d = proto && own(proto, name);
        return d && d.get;
    };
    var hrefOf = getter(URLMaker && URLMaker.prototype, 'href');
    var baseOf = getter(w.Node && w.Node.prototype, 'baseURI');
    var tagOf = getter(w.Element && w.Element.prototype, 'tagName');
    var parentOf = getter(w.Node && w.Node.prototype, 'parentNode');
    var dataOf = getter(w.CharacterData && w.CharacterData.prototype, 'data');
    var stopped = false;
    var tell = function (what, length) {
        if (!stopped) {
            stopped = true;
            report(what, length);
        }
    };

    var history = w.History && w.History.prototype;
    ['pushState', 'replaceState'].forEach(function (name) {
        var original = history && history[name];
        if (typeof original !== 'function')
            return;
        history[name] = function (state, title, url) {
            if (arguments.length < 3 || url === undefined || url === null)
                return apply(original, this, arguments);
            var given = text(url);
            var length = given.length;
            if (length <= urlLimit && URLMaker && hrefOf && baseOf) {
                try {
                    length = apply(hrefOf, new URLMaker(given, apply(baseOf, w.document, [])), []).length;
                } catch (e) {
                    // Not a URL: the engine refuses it as it always does.
                }
            }
            if (stopped || length > urlLimit) {
                tell(name, length);
                return undefined;
            }
            return apply(original, this, [state, title, given]);
        };
    });

    var tokens = burst, last = now();
    var titleAllowed = function (length) {
        if (stopped)
            return false;
        if (length > titleLimit) {
            tell('title', length);
            return false;
        }
        var t = now();
        tokens = min(burst, tokens + (t - last) / 1000 * perSecond);
        last = t;
        if (tokens < 1) {
            tell('titles', length);
            return false;
        }
        tokens -= 1;
        return true;
    };
    var isTitle = function (node) {
        var tag;
        try {
            tag = tagOf ? apply(tagOf, node, []) : '';
        } catch (e) {
            return false;
        }
        return tag === 'TITLE' || tag === 'title';
    };
    var inTitle = function (node) {
        try {
            return parentOf ? isTitle(apply(parentOf, node, [])) : false;
        } catch (e) {
            return false;
        }
    };
    // A setter that, for a title, converts the value once and lets it
    // through only within the bounds.
    var bound = function (proto, name, applies) {
        var d = proto && own(proto, name);
        if (!d || typeof d.set !== 'function')
            return;
        var set = d.set;
        d.set = function (value) {
            if (value === null || value === undefined || !applies(this))
                return apply(set, this, [value]);
            var given = text(value);
            if (titleAllowed(given.length))
                return apply(set, this, [given]);
        };
        define(proto, name, d);
    };
    var always = function () {
        return true;
    };
    bound(w.Document && w.Document.prototype, 'title', always);
    bound(w.HTMLTitleElement && w.HTMLTitleElement.prototype, 'text', always);
    bound(w.Node && w.Node.prototype, 'textContent', isTitle);
    bound(w.HTMLElement && w.HTMLElement.prototype, 'innerText', isTitle);
    bound(w.Element && w.Element.prototype, 'innerHTML', isTitle);
    bound(w.CharacterData && w.CharacterData.prototype, 'data', inTitle);
    bound(w.Node && w.Node.prototype, 'nodeValue', inTitle);
    // Text added to a title's text node: measured with what is there.
    var proto = w.CharacterData && w.CharacterData.prototype;
    ['appendData', 'insertData', 'replaceData'].forEach(function (name) {
        var original = proto && proto[name];
        if (typeof original !== 'function' || !dataOf)
            return;
        proto[name] = function () {
            if (!inTitle(this))
                return apply(original, this, arguments);
            var added = text(arguments[arguments.length - 1]);
            var args = [];
            for (var i = 0; i + 1 < arguments.length; ++i)
                args.push(arguments[i]);
            args.push(added);
            if (titleAllowed(apply(dataOf, this, []).length + added.length))
                return apply(original, this, args);
        };
    });
}))JS";

// Receives the kind of breach and the measured length. For "titles" the length is that of the
// title that found no allowance left, so it may be well under the length bound. The null check is
// needed because the "s" format of g_variant_new requires a real string.
void guardPageTextPastBound(const char* what, double length, gpointer data)
{
    guardTellView(data, "page-text-past-bound", g_variant_new("(sd)", what ? what : "", length));
}

// Wraps the setters of one frame's window; stopped flag and title allowance start afresh in each.
// A URL is measured twice: as given, then, if that is within the limit, as resolved, so a short
// relative URL can still exceed it through a long base. One that does not parse keeps its given
// length and goes to the engine, which raises its usual error. For text added to a title's text
// node, the whole existing text counts: 65530 characters plus 10 appended make 65540, past 65536,
// and the call is dropped.
void guardOnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    // The order here is the script's parameter order: URL limit, title limit, burst, rate. All
    // four are doubles, so a swap would compile and silently change the bounds. Both length limits
    // are inclusive: 8192 and 65536 characters pass. The title allowance starts at 64 and each
    // accepted title takes 1, so a 65th set at the same instant is reported as "titles". Had 500
    // ms passed after the 64th, 0.5 * 16 = 8 more would be allowed, and the allowance never grows
    // beyond 64.
    guardInstallInWindow(
        world, page, frame, kPageTextBoundScript,
        {kGuardMaxHistoryURLCharacters, kGuardMaxTitleCharacters, kGuardTitleBurst, kGuardTitlesPerSecond},
        G_CALLBACK(guardPageTextPastBound), {G_TYPE_STRING, G_TYPE_DOUBLE});
}

} // namespace

// Meant to be called once per process, before pages load: windows whose object was cleared earlier
// are not wrapped. A second call would wrap the wrappers, and each title would then be charged to
// two allowances.
void guardInstallPageTextBound()
{
    guardWatchEveryWindow(G_CALLBACK(guardOnWindowObjectCleared));
}

} // namespace e2d
