/*
 * Keeps a list of retained layers and swaps which one is the node's child. The list holds its own
 * reference to each layer, apart from the child relation, so a layer that is switched away stays
 * alive and can be shown again. _enabledLayer indexes the list, and both ways of switching check
 * the new index before they touch the current layer. Indices stay stable because a released layer
 * leaves a null slot instead of closing the gap.
 */
#include "2d/layers/LayerMultiplex.h"

#include "2d/core/Director.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "base/StringUtils.h"

#include <new>

namespace e2d {

LayerMultiplex* LayerMultiplex::createWithArray(const std::vector<Layer*>& layers)
{
    auto* multiplex = new (std::nothrow) LayerMultiplex();
    if (!multiplex)
        return nullptr;
    multiplex->initWithArray(layers);
    multiplex->autorelease();
    return multiplex;
}

LayerMultiplex* LayerMultiplex::create()
{
    return initAutoreleased(new (std::nothrow) LayerMultiplex());
}

LayerMultiplex::~LayerMultiplex()
{
    // Every layer is cleaned up before the first one is released, so no cleanup runs after a
    // sibling in the list has lost this reference.
    for (Layer* layer : _layers) {
        if (layer)
            layer->cleanup();
    }
    for (Layer* layer : _layers) {
        if (layer)
            layer->release();
    }
    _layers.clear();
}

std::string LayerMultiplex::getDescription() const
{
    // The count includes slots emptied by switchToAndReleaseMe.
    return StringUtils::format("<LayerMultiplex | Tag = %d, Layers = %d", _tag, static_cast<int>(_layers.size()));
}

bool LayerMultiplex::init()
{
    setContentSize(Director::getInstance()->getWinSize());
    _enabledLayer = 0;
    return true;
}

bool LayerMultiplex::initWithArray(const std::vector<Layer*>& layers)
{
    setContentSize(Director::getInstance()->getWinSize());
    _layers.reserve(layers.size());
    // Skipped nulls take no slot, so later indices shift: {A, null, B} is held as A at 0 and B at
    // 1.
    for (Layer* layer : layers) {
        if (!layer) {
            log("LayerMultiplex: a null layer in the list is skipped");
            continue;
        }
        layer->retain();
        _layers.push_back(layer);
    }
    _enabledLayer = 0;
    if (_layers.empty()) {
        log("LayerMultiplex: initWithArray got no layers; nothing is shown");
        return true;
    }
    addChild(_layers[0]);
    return true;
}

void LayerMultiplex::addLayer(Layer* layer)
{
    if (!layer) {
        log("LayerMultiplex: addLayer refused a null layer");
        return;
    }
    layer->retain();
    _layers.push_back(layer);
}

Layer* LayerMultiplex::currentLayer() const
{
    // Null for an empty list, where _enabledLayer is still 0, and for an emptied slot.
    return _enabledLayer < _layers.size() ? _layers[_enabledLayer] : nullptr;
}

// Returns true when the caller must stop. The range check comes first because the null check
// indexes the list with n.
bool LayerMultiplex::refusesIndex(int n, const char* operation) const
{
    if (n < 0 || static_cast<std::size_t>(n) >= _layers.size()) {
        log("LayerMultiplex: %s(%d) refused: %d layers held", operation, n, static_cast<int>(_layers.size()));
        return true;
    }
    if (!_layers[static_cast<std::size_t>(n)]) {
        log("LayerMultiplex: %s(%d) refused: that layer was released", operation, n);
        return true;
    }
    return false;
}

void LayerMultiplex::switchTo(int n)
{
    switchTo(n, true);
}

void LayerMultiplex::switchTo(int n, bool cleanup)
{
    if (refusesIndex(n, "switchTo"))
        return;
    // If n is already the current layer, it is removed and added again; the list's reference keeps
    // it alive in between.
    if (Layer* current = currentLayer())
        removeChild(current, cleanup);
    _enabledLayer = static_cast<std::uint32_t>(n);
    addChild(_layers[_enabledLayer]);
}

void LayerMultiplex::switchToAndReleaseMe(int n)
{
    if (refusesIndex(n, "switchToAndReleaseMe"))
        return;
    if (static_cast<std::uint32_t>(n) == _enabledLayer && currentLayer()) {
        // Releasing the layer it is about to show would leave nothing.
        log("LayerMultiplex: switchToAndReleaseMe(%d) refused: that is the current layer", n);
        return;
    }
    if (Layer* current = currentLayer()) {
        // The list's reference is given up last, so the layer is still alive during removeChild,
        // and the slot is nulled first so that the list never holds a released pointer. Going from
        // 0 to 2 in {A, B, C} leaves {null, B, C}.
        removeChild(current, true);
        _layers[_enabledLayer] = nullptr;
        current->release();
    }
    _enabledLayer = static_cast<std::uint32_t>(n);
    addChild(_layers[_enabledLayer]);
}

} // namespace e2d
