#pragma once
// The header of one tab of a TabControl: a two-state button with a title
// label in its middle. Released after a touch it selects its tab; the
// control then raises it. Cloning a header gives a plain Widget. Main
// thread only.

#include "math/Color4B.h"
#include "ui/widgets/AbstractCheckButton.h"

#include <cstdint>
#include <functional>
#include <string>

namespace e2d {

class Label;

namespace ui {

class TabControl;

class TabHeader : public AbstractCheckButton {
public:
    enum class EventType : std::int32_t {
        SELECTED = 0,
        UNSELECTED = 1,
    };
    enum class FontType : std::int32_t {
        SYSTEM = 0,
        TTF = 1,
        BMF = 2,
    };

    // Autoreleased; null when init fails. Missing images stay empty; the
    // cross starts hidden and the anchor is (0.5, 0).
    static TabHeader* create();
    static TabHeader* create(const std::string& titleStr, const std::string& backGround, const std::string& cross,
                             TextureType texType = TextureType::LOCAL);
    static TabHeader* create(const std::string& titleStr, const std::string& backGround,
                             const std::string& backGroundSelected, const std::string& cross,
                             const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                             TextureType texType = TextureType::LOCAL);

    ~TabHeader() override;

    std::string getDescription() const override { return "TabHeader"; }
    void onContentSizeChanged() override;

    Label* getTitleRenderer() const { return _tabLabelRender; }
    void setTitleText(const std::string& text);
    // Empty without a label.
    std::string getTitleText() const;
    void setTitleColor(const Color4B& color);
    // Opaque white without a label.
    Color4B getTitleColor() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return _tabLabelFontSize; }
    // An existing file: a bitmap font when its name holds ".fnt" (in any
    // case), else a TrueType font; any other name is a platform font.
    void setTitleFontName(const std::string& fontName);
    std::string getTitleFontName() const;
    FontType getTitleFontType() const { return _fontType; }
    // -1 when the header belongs to no control.
    int getIndexInTabControl() const;

protected:
    TabHeader();

    void createRenderers() override;
    void fireReleaseUp() override;
    void copyClassProperties(Widget* source) override;
    // Tells the owning control and the studio listener.
    void sendSelectionEvent(bool selected) override;

private:
    friend class TabControl;

    // Scales the five images to the current size at once.
    void refreshRendererScales();
    void centreTitle();

    Label* _tabLabelRender = nullptr;
    float _tabLabelFontSize = 12.0f;
    TabControl* _tabView = nullptr;
    std::function<void(int, EventType)> _tabSelectedEvent;
    FontType _fontType = FontType::SYSTEM;
};

} // namespace ui
} // namespace e2d
