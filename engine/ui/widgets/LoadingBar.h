#pragma once
// A horizontal progress bar: one image shown from one end up to a percent
// (0 to 100) of the bar's length. Without scale-9 the image's texture
// rectangle is cut to the visible part; with scale-9 a nine-slice image is
// stretched to the visible length. The bar grows from the left or, mirrored,
// from the right. Main thread only.

#include "math/Rect.h"
#include "ui/core/ResourceData.h"
#include "ui/core/Widget.h"

#include <cstdint>
#include <string>

namespace e2d {
namespace ui {

class Scale9Sprite;

class LoadingBar : public Widget {
public:
    enum class Direction : std::int32_t {
        LEFT = 0,
        RIGHT = 1,
    };

    // Autoreleased; null when init fails.
    static LoadingBar* create();
    static LoadingBar* create(const std::string& textureName, float percentage = 0.0f);
    static LoadingBar* create(const std::string& textureName, TextureType texType, float percentage = 0.0f);
    static Ref* createInstance();

    ~LoadingBar() override = default;

    std::string getDescription() const override { return "LoadingBar"; }
    // Ignoring the size is refused while scale-9 is on.
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override { return _barRendererTextureSize; }
    void onContentSizeChanged() override;

    // An empty name keeps the current image; a missing image is logged.
    void loadTexture(const std::string& texture, TextureType texType = TextureType::LOCAL);
    // Clamped to 0..100; a value that is not a number is refused with a log
    // line.
    void setPercent(float percent);
    float getPercent() const { return _percent; }
    // Values other than LEFT and RIGHT are refused with a log line.
    void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    ResourceData getRenderFile() const;

    Scale9Sprite* getBarRenderer() const { return _barRenderer; }

protected:
    LoadingBar() = default;

    void createRenderers() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyClassProperties(Widget* source) override;

    void setupTexture();
    void handleSpriteFlipX();
    void barRendererScaleChangedWithSize();
    void setScale9Scale();
    void updateProgressBar();

    Direction _direction = Direction::LEFT;
    float _percent = 100.0f;
    float _totalLength = 0.0f;
    Scale9Sprite* _barRenderer = nullptr;
    TextureType _renderBarTexType = TextureType::LOCAL;
    Size _barRendererTextureSize;
    Rect _originalRect;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    bool _barRendererAdaptDirty = true;
    std::string _textureFile;
};

} // namespace ui
} // namespace e2d
