#pragma once
// One image as a widget, drawn by a nine-slice sprite so that it can
// stretch with cap insets. Loading by name decides by itself whether the
// name is a sprite frame or a file: a name that is only one of them sets
// the kind, a name that is both keeps the kind of the last load. Main
// thread only.

#include "2d/core/BlendProtocol.h"
#include "math/Rect.h"
#include "ui/core/ResourceData.h"
#include "ui/core/Widget.h"

#include <string>

namespace e2d {

class SpriteFrame;

namespace ui {

class Scale9Sprite;

class ImageView : public Widget, public BlendProtocol {
public:
    // Autoreleased; null when init fails.
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName, TextureType texType = TextureType::LOCAL);
    static Ref* createInstance();

    ~ImageView() override = default;

    std::string getDescription() const override { return "ImageView"; }
    void setGLProgram(GLProgram* glProgram) override;
    void setGLProgramState(GLProgramState* glProgramState) override;
    bool init() override;
    // Refused while scale-9 is on.
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override { return _imageTextureSize; }
    void onContentSizeChanged() override;

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;
    virtual bool init(const std::string& imageFileName, TextureType texType = TextureType::LOCAL);

    // The kind of the name is found by looking it up; the type given is not
    // used. An empty name changes nothing; a name that is neither a frame
    // nor a file is refused with a log line.
    void loadTexture(const std::string& fileName, TextureType texType = TextureType::LOCAL);
    // Null is refused with a log line.
    void loadTexture(SpriteFrame* spriteFrame);
    // Ignored while scale-9 is on.
    void setTextureRect(const Rect& rect);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    ResourceData getRenderFile() const;

    Scale9Sprite* getImageRenderer() const { return _imageRenderer; }

protected:
    ImageView() = default;

    void createRenderers() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyClassProperties(Widget* source) override;

    void setupTexture();

    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    Scale9Sprite* _imageRenderer = nullptr;
    TextureType _imageTexType = TextureType::LOCAL;
    Size _imageTextureSize;
    bool _imageRendererAdaptDirty = true;
    std::string _textureFile;
};

} // namespace ui
} // namespace e2d
