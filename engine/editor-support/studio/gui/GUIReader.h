#pragma once
// Loads the older UI files of the visual editor: a widget tree stored as a
// JSON file or as the same tree in a binary document. The file's "version"
// picks the builder: before 0.2.5.0 (or without a version) the fixed-class
// reader of the early files, from 0.2.5.0 on the widget readers found by
// class name. The loader records the file's folder (put in front of the
// file's relative resource names) and its design size. The file's
// animations go to ActionManagerEx under the file's name, bound to the tree.
//
// Custom widget classes made by script-defined readers register a creator
// with the object factory and enter, under their class name, an object and
// a member callback in the parse maps; the callback applies the widget's
// custom properties.
//
// A file that cannot be read, whose version's number does not fit an int,
// or whose tree gives no root widget, gives null with one log line. Main thread only; nothing here is locked.

#include "base/Ref.h"
#include "base/Value.h"
#include "math/Size.h"

#include <rapidjson/fwd.h>

#include <map>
#include <string>

namespace e2d::ui {
class Widget;
}

namespace studio {

class GUIReader : public e2d::Ref {
public:
    // Applies custom properties: class name, the widget, the custom-property JSON.
    using ParseCallback = void (e2d::Ref::*)(const std::string& className, e2d::Ref* widget,
                                             const rapidjson::Value& custom);

    // Made on first use (registering the widget and reader creators with
    // the object factory); null only when it cannot be allocated.
    static GUIReader* getInstance();
    static void destroyInstance();

    // The root widget (autoreleased) of an older UI JSON file, or null.
    e2d::ui::Widget* widgetFromJsonFile(const char* fileName);
    // The root widget of an older UI binary document, or null.
    e2d::ui::Widget* widgetFromBinaryFile(const char* fileName);
    // The same from the bytes of a file already read; `fileName` names the
    // file for its folder and its design size.
    e2d::ui::Widget* widgetFromJsonText(const std::string& text, const std::string& fileName);
    e2d::ui::Widget* widgetFromBinaryData(const unsigned char* bytes, std::size_t size, const std::string& fileName);

    // "a.b.c.d" as a * 1000 + b * 100 + c * 10 + d (a part that is no number
    // counts 0); a text shorter than 7 characters is 0. A part or a number
    // that does not fit an int makes readVersionInteger false (and the
    // number 0); getVersionInteger logs it and gives 0, and the loads refuse
    // the file.
    static bool readVersionInteger(const char* version, int* number);
    int getVersionInteger(const char* version) const;

    void recordDesignSize(const std::string& fileName, const e2d::Size& size);
    // The recorded design size of a file; zero when none was recorded.
    e2d::Size getDesignSize(const std::string& fileName) const;

    // The folder of the UI file being read, ending in "/" (or empty).
    void setFilePath(const std::string& path) { _filePath = path; }
    const std::string& getFilePath() const { return _filePath; }

    std::map<std::string, ParseCallback>& getParseCallBackMap() { return _parseCallbacks; }
    std::map<std::string, e2d::Ref*>& getParseObjectMap() { return _parseObjects; }

private:
    GUIReader();
    ~GUIReader() override = default;

    static std::string folderOf(const std::string& fileName);

    std::string _filePath;
    e2d::ValueMap _designSizes;
    std::map<std::string, ParseCallback> _parseCallbacks;
    std::map<std::string, e2d::Ref*> _parseObjects;
};

} // namespace studio
