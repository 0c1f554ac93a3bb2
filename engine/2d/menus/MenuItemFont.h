#pragma once
// A label item whose label is a system-font Label. New items take the
// class-wide default font name and size; changing the defaults does not
// touch items that exist. The defaults are process-wide: main thread only.
// The default name is a stand-in until setFontName names one (a missing
// stand-in falls back without a log line); setFontNameObj names the item's.

#include "2d/menus/MenuItemLabel.h"

namespace e2d {

class MenuItemFont : public MenuItemLabel {
public:
    static constexpr int kDefaultFontSize = 32;
    static constexpr const char* kDefaultFontName = "Marker Felt";

    static void setFontSize(int size);
    static int getFontSize();
    static void setFontName(const std::string& name);
    static const std::string& getFontName();

    static MenuItemFont* create(const std::string& text);
    static MenuItemFont* create(const std::string& text, const ccMenuCallback& callback);

    ~MenuItemFont() override;

    bool initWithString(const std::string& text, const ccMenuCallback& callback);

    // Per item; the item takes the label's new size.
    void setFontSizeObj(int size);
    int getFontSizeObj() const { return _fontSize; }
    void setFontNameObj(const std::string& name);
    const std::string& getFontNameObj() const { return _fontName; }

protected:
    MenuItemFont() = default;

    int _fontSize = 0;
    std::string _fontName;
};

} // namespace e2d
