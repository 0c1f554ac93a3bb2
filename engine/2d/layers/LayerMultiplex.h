#pragma once
// A layer that holds a list of layers and shows exactly one of them as its
// child, switching on request. Every held layer is retained while it is in
// the list; switchToAndReleaseMe gives one up and leaves its slot empty.
// Indices outside the list and emptied slots are refused with a log line and
// the current layer stays. Main thread only.

#include "2d/layers/Layer.h"

#include <vector>

namespace e2d {

class LayerMultiplex : public Layer {
public:
    // Autoreleased; layer 0 becomes the child. Null entries are skipped.
    static LayerMultiplex* createWithArray(const std::vector<Layer*>& layers);
    // No layers yet; add them with addLayer.
    static LayerMultiplex* create();

    ~LayerMultiplex() override;

    // "<LayerMultiplex | Tag = %d, Layers = %d" (no closing bracket).
    std::string getDescription() const override;
    bool init() override;
    // An empty list leaves the multiplexer without layers (logged).
    bool initWithArray(const std::vector<Layer*>& layers);

    // Appends (retained); does not make it a child.
    void addLayer(Layer* layer);
    // Removes the current layer (cleaned up) and shows layer n.
    void switchTo(int n);
    void switchTo(int n, bool cleanup);
    // Like switchTo, and releases the current layer, leaving its slot empty.
    void switchToAndReleaseMe(int n);

    std::uint32_t getEnabledLayer() const { return _enabledLayer; }
    const std::vector<Layer*>& getLayers() const { return _layers; }

protected:
    LayerMultiplex() = default;

private:
    // False, with a log line naming the caller, when n is not a held layer.
    bool refusesIndex(int n, const char* operation) const;
    Layer* currentLayer() const;

    std::uint32_t _enabledLayer = 0;
    std::vector<Layer*> _layers;
};

} // namespace e2d
