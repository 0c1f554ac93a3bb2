/*
 * Counts frames that leave a page's documents and passes the totals from page script to the view's
 * host. The installer connects a handler that puts the counting script into each window as its
 * window object is cleared. There a mutation observer hands every removed node to the script's
 * walk, which searches the node and the shadow roots known beneath it. Its running totals belong
 * to that one window, so two frames of a page reach the reporting threshold separately. A total
 * that reaches it goes through the native report function to the page's view.
 */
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
    var selectInRoot = w.DocumentFragment && w.DocumentFragment.prototype.querySelectorAll;
    var observe = Observer && Observer.prototype.observe;
    var Stack = w.Map, push = Stack && Stack.prototype.set, at = Stack && Stack.prototype.get;
    var Roots = w.WeakMap, keepRoot = Roots && Roots.prototype.set, rootOf = Roots && Roots.prototype.get;
    var doc = w.document;
    if (!Observer || !removedOf || !lengthOf || !itemOf || !tagOf || !select || !selectInRoot || !observe ||
        !push || !at || !keepRoot || !rootOf || !doc)
        return;
    var frames = 'iframe, frame, object, embed';
    // Every shadow root made here, open or closed, by its host: a frame
    // inside one goes when its host is taken out of the document, which no
    // observer of the root sees.
    var roots = new Roots(), anyRoot = false;
    var dropped = 0, told = 0;
    // The frames in what was taken out, inside the shadow roots of its
    // elements too, theirs and so on (a stack of the page's own making
    // could not be trusted: its methods are the page's).
    var framesIn = function (node) {
        var count = 0, depth = 0, items = new Stack(), inRoot = new Stack();
        var add = function (item, isRoot) {
            apply(push, items, [depth, item]);
            apply(push, inRoot, [depth, isRoot]);
            ++depth;
        };
        add(node, false);
        while (depth > 0) {
            --depth;
            var next = apply(at, items, [depth]), isRoot = apply(at, inRoot, [depth]);
            try {
                if (!isRoot) {
                    var tag = apply(tagOf, next, []);
                    if (tag === 'IFRAME' || tag === 'FRAME' || tag === 'OBJECT' || tag === 'EMBED')
                        count += 1;
                }
                var find = isRoot ? selectInRoot : select;
                count += apply(lengthOf, apply(find, next, [frames]), []);
                if (!anyRoot)
                    continue;
                var ownRoot = isRoot ? null : apply(rootOf, roots, [next]);
                if (ownRoot)
                    add(ownRoot, true);
                var elements = apply(find, next, ['*']);
                var n = apply(lengthOf, elements, []);
                for (var i = 0; i < n; ++i) {
                    var root = apply(rootOf, roots, [apply(itemOf, elements, [i])]);
                    if (root)
                        add(root, true);
                }
            } catch (e) {
                // Not an element (text, a comment): no frame in it.
            }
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
            apply(keepRoot, roots, [this, root]);
            anyRoot = true;
            apply(observe, observer, [root, options]);
            return root;
        };
    }
}))JS";

// Called from the script with the number of frames dropped since that window's previous report,
// not with a running total, so a receiver has to add the values up. The parameters follow the
// report function's declared types, with the page pointer last as its user data.
void guardFramesDropped(double total, gpointer data)
{
    guardTellView(data, "frames-dropped", g_variant_new("(d)", total));
}

// Installs the counter in one frame's window. As an example of the walk, take a removed div
// holding two iframes and an element whose shadow root holds a third: the div's own query finds 2,
// the walk over its descendants pushes the root, and the root's query adds 1, giving 3. Until a
// first shadow root is made, the descendant walk is skipped. If any built-in the script relies on
// is missing, it returns before observing and that window reports nothing.
void guardOnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    // The number becomes the script's `every` and the report function comes after it, so this list
    // must stay in step with the script's parameters. With 64, a batch of 40 drops reports
    // nothing; 30 more make 70, which is reported whole, and the next report waits for a total of
    // 134. The one listed type must match the callback's leading double, because the call is made
    // from that list.
    guardInstallInWindow(world, page, frame, kFrameCountScript, {kGuardDroppedFramesReport},
                         G_CALLBACK(guardFramesDropped), {G_TYPE_DOUBLE});
}

} // namespace

// Call once per web process: a second call would connect a second handler, each window would get
// two observers, and every dropped frame would be reported twice.
void guardInstallFrameCount()
{
    guardWatchEveryWindow(G_CALLBACK(guardOnWindowObjectCleared));
}

} // namespace e2d
