#pragma once
// Builds the widget tree of an older UI JSON file from before version
// 0.2.5.0 (or without a version). It knows a fixed list of file class names
// and applies their options with its own setters, one per class; other class
// names give no widget (with a log line). Image names stand in the options
// themselves: with "useMergedTexture" they are sprite-frame names, otherwise
// files in the UI file's folder. There is no binary-document form of these
// files: the document operations of the base give no widget.

#include "editor-support/studio/gui/WidgetPropertiesReader.h"
#include "ui/core/Widget.h"

namespace studio {

class WidgetPropertiesReader0250 : public WidgetPropertiesReader {
public:
    WidgetPropertiesReader0250() = default;

    e2d::ui::Widget* widgetFromJsonNode(const rapidjson::Value& node) override;

    // Per-class setters: each takes the widget and its "options" object.
    // Common keys (size, tags, name, position, scale, rotation, visibility, z order).
    virtual void applyWidgetJson(e2d::ui::Widget* widget, const rapidjson::Value& options);
    // Opacity, colour, anchor point and flips.
    virtual void applyColorJson(e2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyButtonJson(e2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyCheckBoxJson(e2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyImageViewJson(e2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyLabelJson(e2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyLabelAtlasJson(e2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyLabelBMFontJson(e2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyLoadingBarJson(e2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applySliderJson(e2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyTextFieldJson(e2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyPanelJson(e2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyScrollViewJson(e2d::ui::Widget* widget, const rapidjson::Value& options);

private:
    // An image name of the options, as the texture loaders take it.
    struct Image {
        std::string name;
        e2d::ui::Widget::TextureType type = e2d::ui::Widget::TextureType::LOCAL;
    };
    Image imageOf(const rapidjson::Value& options, const char* key) const;
    // A file of the UI file's folder; empty (logged) for a name that would leave it.
    std::string folderFile(const std::string& name) const;
};

} // namespace studio
