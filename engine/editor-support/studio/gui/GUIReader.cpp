/*
 * Turns the text or bytes of an older UI file into a widget tree by reducing the file's version to
 * one number and handing the parsed document to the builder chosen by that number. The two file
 * loads only fetch the content and pass it on to the text and bytes loads, which can also be
 * called directly. A builder lives for one load, while the single reader object keeps the folder,
 * the design sizes and the parse maps between loads. Its constructor fills the object factory, so
 * it has to run before a builder asks the factory for widgets by name.
 */
#include "editor-support/studio/gui/GUIReader.h"

#include "base/Data.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/gui/WidgetPropertiesReader0250.h"
#include "editor-support/studio/gui/WidgetPropertiesReader0300.h"
#include "editor-support/studio/reader/ButtonReader.h"
#include "editor-support/studio/reader/CheckBoxReader.h"
#include "editor-support/studio/reader/ImageViewReader.h"
#include "editor-support/studio/reader/LayoutReader.h"
#include "editor-support/studio/reader/ListViewReader.h"
#include "editor-support/studio/reader/LoadingBarReader.h"
#include "editor-support/studio/reader/PageViewReader.h"
#include "editor-support/studio/reader/ScrollViewReader.h"
#include "editor-support/studio/reader/SliderReader.h"
#include "editor-support/studio/reader/TextAtlasReader.h"
#include "editor-support/studio/reader/TextBMFontReader.h"
#include "editor-support/studio/reader/TextFieldReader.h"
#include "editor-support/studio/reader/TextReader.h"
#include "editor-support/studio/reader/WidgetReader.h"
#include "platform/FileUtils.h"
#include "ui/layout/Layout.h"
#include "ui/scrolling/ListView.h"
#include "ui/scrolling/PageView.h"
#include "ui/scrolling/ScrollView.h"
#include "ui/textinput/TextField.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/ImageView.h"
#include "ui/widgets/LoadingBar.h"
#include "ui/widgets/Slider.h"
#include "ui/widgets/Text.h"
#include "ui/widgets/TextAtlas.h"
#include "ui/widgets/TextBMFont.h"

#include <rapidjson/document.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace studio {

namespace {

// Owned here: set by getInstance, deleted and cleared by destroyInstance. Without a lock, two
// threads could each make one.
GUIReader* guiReaderInstance = nullptr;

// The builder for a version number: the early files' reader below 250.
std::unique_ptr<WidgetPropertiesReader> guireaderBuilderFor(int version)
{
    if (version > 249)
        return std::unique_ptr<WidgetPropertiesReader>(new (std::nothrow) WidgetPropertiesReader0300());
    return std::unique_ptr<WidgetPropertiesReader>(new (std::nothrow) WidgetPropertiesReader0250());
}

// A part of a version text read as atoi reads it (leading spaces, a sign,
// then digits up to the first other character); false when it does not fit
// an int, where atoi has no defined result.
bool guireaderVersionPart(const std::string& part, long long* value)
{
    // strtoll sets errno on overflow but never clears it, so a leftover ERANGE from an earlier
    // call would refuse a good number.
    errno = 0;
    const long long number = std::strtoll(part.c_str(), nullptr, 10);
    // The range is tested while the number is still a long long; after a cast to int an oversized
    // part could no longer be told from a valid one.
    if (errno == ERANGE || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return false;
    *value = number;
    return true;
}

// Shared by the JSON and the binary load, so both report a refused version in the same words.
void guireaderRefuseVersion(const std::string& fileName, const char* version)
{
    e2d::log("GUIReader: '%s' is refused: the number of its version '%s' does not fit an int", fileName.c_str(),
             version);
}

// The builder's root widget; a tree without one is logged.
e2d::ui::Widget* guireaderResult(e2d::ui::Widget* widget, const std::string& fileName)
{
    // Only logs: the null goes on to the caller, for whom it is the sign of a failed load.
    if (!widget)
        e2d::log("GUIReader: '%s' gives no widget tree", fileName.c_str());
    return widget;
}

} // namespace

GUIReader* GUIReader::getInstance()
{
    // When the allocation fails the pointer stays null, and the next call tries again.
    if (!guiReaderInstance)
        guiReaderInstance = new (std::nothrow) GUIReader();
    return guiReaderInstance;
}

void GUIReader::destroyInstance()
{
    // The recorded design sizes and the parse map entries go with the object. A later getInstance
    // starts with empty maps, and anything entered there has to be entered again.
    delete guiReaderInstance;
    guiReaderInstance = nullptr;
}

GUIReader::GUIReader()
{
    // Every reader and widget class an older UI file can name; a name
    // registered before keeps its first entry.
    e2d::ObjectFactory* factory = e2d::ObjectFactory::getInstance();
    // The names have to match what widgetClassName and readerNameForClass produce: a file's
    // "Panel" is looked up as "Layout" and its reader as "LayoutReader". A widget class added here
    // needs its reader under the same name plus "Reader", or createReaderOfClass finds none.
    const std::pair<const char*, e2d::ObjectFactory::CreatorFunction> creators[] = {
        {"ButtonReader", &ButtonReader::createInstance},
        {"CheckBoxReader", &CheckBoxReader::createInstance},
        {"SliderReader", &SliderReader::createInstance},
        {"ImageViewReader", &ImageViewReader::createInstance},
        {"LoadingBarReader", &LoadingBarReader::createInstance},
        {"TextAtlasReader", &TextAtlasReader::createInstance},
        {"TextReader", &TextReader::createInstance},
        {"TextBMFontReader", &TextBMFontReader::createInstance},
        {"TextFieldReader", &TextFieldReader::createInstance},
        {"LayoutReader", &LayoutReader::createInstance},
        {"PageViewReader", &PageViewReader::createInstance},
        {"ScrollViewReader", &ScrollViewReader::createInstance},
        {"ListViewReader", &ListViewReader::createInstance},
        {"WidgetReader", &WidgetReader::createInstance},
        {"Button", &e2d::ui::Button::createInstance},
        {"CheckBox", &e2d::ui::CheckBox::createInstance},
        {"ImageView", &e2d::ui::ImageView::createInstance},
        {"Text", &e2d::ui::Text::createInstance},
        {"TextAtlas", &e2d::ui::TextAtlas::createInstance},
        {"TextBMFont", &e2d::ui::TextBMFont::createInstance},
        {"LoadingBar", &e2d::ui::LoadingBar::createInstance},
        {"Slider", &e2d::ui::Slider::createInstance},
        {"TextField", &e2d::ui::TextField::createInstance},
        {"Layout", &e2d::ui::Layout::createInstance},
        {"ListView", &e2d::ui::ListView::createInstance},
        {"PageView", &e2d::ui::PageView::createInstance},
        {"ScrollView", &e2d::ui::ScrollView::createInstance},
    };
    for (const auto& creator : creators)
        if (!factory->isRegistered(creator.first))
            factory->registerType(e2d::ObjectFactory::TInfo(creator.first, creator.second));
}

std::string GUIReader::folderOf(const std::string& fileName)
{
    // The slash is kept, so that a resource name can be appended directly: "ui/main.json" gives
    // "ui/", and "main.json" gives an empty folder.
    const std::size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

bool GUIReader::readVersionInteger(const char* version, int* number)
{
    *number = 0;
    if (!version || std::strlen(version) < 7)
        return true;
    // Up to four parts between the dots, each read as the C library's atoi
    // reads a number: a part that is no number counts 0.
    static constexpr long long kWeights[4] = {1000, 100, 10, 1};
    const std::string text(version);
    // Summed as long long because a part may be as large as an int allows, and that times 1000 no
    // longer fits an int.
    long long sum = 0;
    std::size_t start = 0;
    for (int i = 0; i < 4 && start <= text.size(); ++i) {
        const std::size_t dot = text.find('.', start);
        const std::size_t end = dot == std::string::npos ? text.size() : dot;
        long long part = 0;
        if (!guireaderVersionPart(text.substr(start, end - start), &part))
            return false;
        sum += part * kWeights[i];
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // Parts that fit one by one can still add up to too much: "2147484.0.0.0" gives 2147484000,
    // which is above the largest 32-bit int. The number then stays at the 0 set on entry.
    if (sum < std::numeric_limits<int>::min() || sum > std::numeric_limits<int>::max())
        return false;
    *number = static_cast<int>(sum);
    return true;
}

int GUIReader::getVersionInteger(const char* version) const
{
    int number = 0;
    // A null version never gets to this log, since readVersionInteger accepts it as 0.
    if (!readVersionInteger(version, &number))
        e2d::log("GUIReader: the version '%s' is refused: its number does not fit an int", version);
    return number;
}

void GUIReader::recordDesignSize(const std::string& fileName, const e2d::Size& size)
{
    // Width and height are two entries whose keys are the file name with a suffix,
    // "ui/a.jsonwidth" for example. Loading the same file again overwrites both. getDesignSize has
    // to build its keys in the same way, from the same spelling of the name.
    _designSizes[fileName + "width"] = e2d::Value(size.width);
    _designSizes[fileName + "height"] = e2d::Value(size.height);
}

e2d::Size GUIReader::getDesignSize(const std::string& fileName) const
{
    auto width = _designSizes.find(fileName + "width");
    auto height = _designSizes.find(fileName + "height");
    if (width == _designSizes.end() || height == _designSizes.end())
        return e2d::Size::ZERO;
    return e2d::Size(width->second.asFloat(), height->second.asFloat());
}

e2d::ui::Widget* GUIReader::widgetFromJsonFile(const char* fileName)
{
    const std::string name = fileName ? fileName : "";
    // Set before the file is read, so after a failed load getFilePath already names the new file's
    // folder.
    _filePath = folderOf(name);
    std::string text = name.empty() ? std::string() : e2d::FileUtils::getInstance()->getStringFromFile(name);
    if (text.empty()) {
        e2d::log("GUIReader: cannot read the UI file '%s'", name.c_str());
        return nullptr;
    }
    return widgetFromJsonText(text, name);
}

e2d::ui::Widget* GUIReader::widgetFromJsonText(const std::string& text, const std::string& fileName)
{
    // Set here as well, because callers that already hold the text come in without passing through
    // widgetFromJsonFile.
    _filePath = folderOf(fileName);
    // A text that does not parse reads as a document without keys.
    rapidjson::Document document;
    if (const char* refusal = parseJsonText(document, text.c_str(), text.size())) {
        e2d::log("GUIReader: '%s' is %s", fileName.c_str(), refusal);
    }
    const char* version = JsonValueHelper::getInstance()->getString(document, "version");
    int number = 0;
    // Without a version the number stays 0 and the load goes on; only a version whose number does
    // not fit stops it.
    if (version && !readVersionInteger(version, &number)) {
        guireaderRefuseVersion(fileName, version);
        return nullptr;
    }
    std::unique_ptr<WidgetPropertiesReader> builder = guireaderBuilderFor(number);
    if (!builder)
        return nullptr;
    // The builder is deleted on return, so the widgets must not keep a pointer to it.
    return guireaderResult(builder->buildFromJson(document, _filePath, fileName), fileName);
}

e2d::ui::Widget* GUIReader::widgetFromBinaryFile(const char* fileName)
{
    const std::string name = fileName ? fileName : "";
    _filePath = folderOf(name);
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    e2d::Data data = name.empty() ? e2d::Data() : files->getDataFromFile(files->fullPathForFilename(name));
    if (data.isNull()) {
        e2d::log("GUIReader: cannot read the UI file '%s'", name.c_str());
        return nullptr;
    }
    // The bytes belong to the local data object, which outlives this call and frees them
    // afterwards.
    return widgetFromBinaryData(data.getBytes(), static_cast<std::size_t>(data.getSize()), name);
}

e2d::ui::Widget* GUIReader::widgetFromBinaryData(const unsigned char* bytes, std::size_t size,
                                                 const std::string& fileName)
{
    _filePath = folderOf(fileName);
    // The loader is local and the nodes are read through it, so the whole tree has to be built
    // before this method returns.
    BinDocLoader loader;
    if (!bytes || size == 0 || !loader.readDocument(bytes, size)) {
        e2d::log("GUIReader: '%s' is not a binary UI document", fileName.c_str());
        return nullptr;
    }
    stExpBinNode* root = loader.getRootNode();
    // Kind 3 or 4 is required before any child is read. A document without a root counts as kind 0
    // and is refused with the same log line.
    const int kind = root ? root->getKind(&loader) : 0;
    if (kind != 3 && kind != 4) {
        e2d::log("GUIReader: the root of '%s' is neither an object nor an array", fileName.c_str());
        return nullptr;
    }
    std::string version;
    const int count = root->getChildCount(&loader);
    stExpBinNode* children = root->getChildren(&loader);
    // The version is looked up among the root's direct children only, and the first match wins.
    // Its value is copied into a string of its own, which stays empty when no child has that name.
    for (int i = 0; i < count; ++i)
        if (std::strcmp(children[i].getName(&loader), "version") == 0) {
            version = children[i].getValue(&loader);
            break;
        }
    int number = 0;
    if (!readVersionInteger(version.c_str(), &number)) {
        guireaderRefuseVersion(fileName, version.c_str());
        return nullptr;
    }
    // A binary document without a version ends here too, as number 0, whereas a JSON file without
    // one is still read. Past this test guireaderBuilderFor can only choose the later builder.
    if (number <= 249) {
        e2d::log("GUIReader: '%s' is a binary UI document of version '%s'; only 0.2.5.0 and later are read",
                 fileName.c_str(), version.c_str());
        return nullptr;
    }
    std::unique_ptr<WidgetPropertiesReader> builder = guireaderBuilderFor(number);
    if (!builder)
        return nullptr;
    return guireaderResult(builder->buildFromDocument(&loader, root, fileName), fileName);
}

} // namespace studio
