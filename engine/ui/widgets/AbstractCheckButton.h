#pragma once
// Shared base of the two-state buttons (check box, radio button, tab
// header): a background box and, while selected, a front cross on top of it,
// with optional images for the pressed background and for the disabled
// background and cross. It keeps the selection flag and the five images,
// scales them to the widget's size and shows the normal, pressed and
// disabled looks:
//
// - pressed: the pressed background when one was named, else the box and
//   the cross zoomed by the zoom scale (0.1 by default);
// - disabled: the disabled background and cross when both were named, else
//   the box and the cross drawn grey.
//
// When the selection changes and what is reported is the subclasses' choice
// (sendSelectionEvent); setSelected itself reports nothing. Main thread only.

#include "ui/core/ResourceData.h"
#include "ui/core/Widget.h"

#include <string>

namespace e2d {

class Sprite;

namespace ui {

class AbstractCheckButton : public Widget {
public:
    ~AbstractCheckButton() override;

    bool init() override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    void onContentSizeChanged() override;

    // Widget::init, then the five images with one texture type.
    virtual bool init(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                      const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                      TextureType texType = TextureType::LOCAL);

    // --- images ----------------------------------------------------------------------
    void loadTextures(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                      const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                      TextureType texType = TextureType::LOCAL);
    // An empty name empties that image (a sprite frame name that is empty
    // leaves it as it is). A name that is neither a file nor a sprite frame
    // is refused with a log line and the image is kept. Only the background
    // sizes the widget.
    void loadTextureBackGround(const std::string& backGround, TextureType texType = TextureType::LOCAL);
    void loadTextureBackGroundSelected(const std::string& backGroundSelected, TextureType texType = TextureType::LOCAL);
    void loadTextureFrontCross(const std::string& cross, TextureType texType = TextureType::LOCAL);
    void loadTextureBackGroundDisabled(const std::string& backGroundDisabled, TextureType texType = TextureType::LOCAL);
    void loadTextureFrontCrossDisabled(const std::string& frontCrossDisabled, TextureType texType = TextureType::LOCAL);

    // --- selection ---------------------------------------------------------------------
    // Stores the flag and shows or hides the cross; reports nothing.
    void setSelected(bool selected);
    bool isSelected() const { return _isSelected; }

    // Added to the background scale while pressed without a pressed image.
    // Non-finite values are refused with a log line.
    void setZoomScale(float scale);
    float getZoomScale() const { return _zoomScale; }

    Sprite* getRendererBackground() const { return _backGroundBoxRenderer; }
    Sprite* getRendererBackgroundSelected() const { return _backGroundSelectedBoxRenderer; }
    Sprite* getRendererFrontCross() const { return _frontCrossRenderer; }
    Sprite* getRendererBackgroundDisabled() const { return _backGroundBoxDisabledRenderer; }
    Sprite* getRendererFrontCrossDisabled() const { return _frontCrossDisabledRenderer; }

    // The type and name last given to each load (a clone reports empty
    // names of type LOCAL).
    ResourceData getBackNormalFile() const;
    ResourceData getBackPressedFile() const;
    ResourceData getBackDisabledFile() const;
    ResourceData getCrossNormalFile() const;
    ResourceData getCrossDisabledFile() const;

protected:
    AbstractCheckButton();

    void createRenderers() override;
    // The five images, added as protected children at the local z, tag -1.
    void createBoxRenderers(int localZOrder);
    void showNormalState() override;
    void showPressedState() override;
    void showDisabledState() override;
    void adaptRenderers() override;
    void copyClassProperties(Widget* source) override;

    // Reports a selection change the subclass decided on.
    virtual void sendSelectionEvent(bool selected) = 0;

    // Loads name into renderer; false (with a log line naming what) when
    // the file or sprite frame does not exist.
    bool loadInto(Sprite* renderer, const std::string& name, TextureType texType, const char* what);

    // One of the five images (box, selected box, cross, disabled box,
    // disabled cross): its members (textureLoaded null for the box and the
    // cross, which keep no such flag) and the name of its setter for log
    // lines.
    struct Look {
        Sprite* AbstractCheckButton::*renderer;
        std::string AbstractCheckButton::*fileName;
        TextureType AbstractCheckButton::*texType;
        bool AbstractCheckButton::*textureLoaded;
        bool AbstractCheckButton::*adaptDirty;
        const char* loadSetter;
    };
    enum LookIndex : int { kBoxLook, kSelectedBoxLook, kCrossLook, kDisabledBoxLook, kDisabledCrossLook };
    static const Look kLooks[5];
    // Loads the named image into the look and records it (an empty name
    // empties the look); false, with nothing changed, when it is refused.
    // The look's renderer is marked for adapting by the caller.
    bool takeLookImage(const Look& look, const std::string& name, TextureType texType);
    void backGroundTextureScaleChangedWithSize();
    void scaleToContent(Sprite* renderer);
    void setBoxAndCrossScale(float scaleX, float scaleY);
    void setNormalProgramStates();

    Sprite* _backGroundBoxRenderer = nullptr;
    Sprite* _backGroundSelectedBoxRenderer = nullptr;
    Sprite* _frontCrossRenderer = nullptr;
    Sprite* _backGroundBoxDisabledRenderer = nullptr;
    Sprite* _frontCrossDisabledRenderer = nullptr;
    // Starts true so that init's reset to false hides the cross.
    bool _isSelected = true;
    bool _isBackgroundSelectedTextureLoaded = false;
    bool _isBackgroundDisabledTextureLoaded = false;
    bool _isFrontCrossDisabledTextureLoaded = false;
    TextureType _backGroundTexType = TextureType::LOCAL;
    TextureType _backGroundSelectedTexType = TextureType::LOCAL;
    TextureType _frontCrossTexType = TextureType::LOCAL;
    TextureType _backGroundDisabledTexType = TextureType::LOCAL;
    TextureType _frontCrossDisabledTexType = TextureType::LOCAL;
    float _zoomScale = 0.1f;
    float _backgroundTextureScaleX = 1.0f;
    float _backgroundTextureScaleY = 1.0f;
    bool _backGroundBoxRendererAdaptDirty = true;
    bool _backGroundSelectedBoxRendererAdaptDirty = true;
    bool _frontCrossRendererAdaptDirty = true;
    bool _backGroundBoxDisabledRendererAdaptDirty = true;
    bool _frontCrossDisabledRendererAdaptDirty = true;
    std::string _backGroundFileName;
    std::string _backGroundSelectedFileName;
    std::string _frontCrossFileName;
    std::string _backGroundDisabledFileName;
    std::string _frontCrossDisabledFileName;
};

} // namespace ui
} // namespace e2d
