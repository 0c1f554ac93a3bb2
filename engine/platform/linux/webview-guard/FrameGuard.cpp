#include "FrameGuard.h"

#include "GuardInstall.h"

#include <wpe/webkit-web-extension.h>

namespace e2d {

namespace {

// Runs before any of the page's scripts, so what it keeps (the observer,
// the getters and methods it reads the removed nodes with) is what the page
// cannot change later; the observer itself is out of the page's reach.
const char* const kFrameCountScript = R"JS((function (w, every, report) {
    var apply = Reflect.apply, own = Object.getOwnPropertyDescriptor;
    var getter = function (proto, name) {
        var d = proto && own(proto, name);
        return d && d.get;
    };
    var Observer = w.MutationObserver;
    var removedOf = getter(w.MutationRecord && w.MutationRecord.prototype, 'removedNodes');
    var lengthOf = getter(w.NodeList && w.NodeList.prototype, 'length');
    var itemOf = w.NodeList && w.NodeList.prototype.item;
    var tagOf = getter(w.Element && w.Element.prototype, 'tagName');
    var select = w.Element && w.Element.prototype.querySelectorAll;
    var observe = Observer && Observer.prototype.observe;
    var doc = w.document;
    if (!Observer || !removedOf || !lengthOf || !itemOf || !tagOf || !select || !observe || !doc)
        return;
    var dropped = 0, told = 0;
    var framesIn = function (node) {
        var count = 0;
        try {
            var tag = apply(tagOf, node, []);
            if (tag === 'IFRAME' || tag === 'FRAME' || tag === 'OBJECT' || tag === 'EMBED')
                count = 1;
            count += apply(lengthOf, apply(select, node, ['iframe, frame, object, embed']), []);
        } catch (e) {
            // Not an element (text, a comment): no frame in it.
        }
        return count;
    };
    var options = { childList: true, subtree: true };
    var observer = new Observer(function (records) {
        for (var r = 0; r < records.length; ++r) {
            var removed = apply(removedOf, records[r], []);
            var n = apply(lengthOf, removed, []);
            for (var i = 0; i < n; ++i)
                dropped += framesIn(apply(itemOf, removed, [i]));
        }
        if (dropped - told >= every) {
            report(dropped - told);
            told = dropped;
        }
    });
    apply(observe, observer, [doc, options]);
    // Frames inside shadow trees are out of the document's observer's sight.
    var proto = w.Element.prototype;
    var attach = proto.attachShadow;
    if (typeof attach === 'function') {
        proto.attachShadow = function () {
            var root = apply(attach, this, arguments);
            apply(observe, observer, [root, options]);
            return root;
        };
    }
}))JS";

void guardFramesDropped(double total, gpointer data)
{
    guardTellView(data, "frames-dropped", g_variant_new("(d)", total));
}

void guardOnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    guardInstallInWindow(world, page, frame, kFrameCountScript, {kGuardDroppedFramesReport},
                         G_CALLBACK(guardFramesDropped), {G_TYPE_DOUBLE});
}

} // namespace

void guardInstallFrameCount()
{
    guardWatchEveryWindow(G_CALLBACK(guardOnWindowObjectCleared));
}

} // namespace e2d
