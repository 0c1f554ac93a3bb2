// The common widget properties on the older UI file roads (JSON options and
// binary-document options nodes). These roads apply no common keys; the text
// conversions and resource paths are complete.
#include "editor-support/studio/reader/WidgetReader.h"

#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/JsonValueHelper.h"

#include <cstdlib>
#include <cstring>

namespace studio {

void WidgetReader::applyJsonProperties(e2d::ui::Widget* /*widget*/, const rapidjson::Value& /*options*/) {}

void WidgetReader::applyJsonColorProperties(e2d::ui::Widget* /*widget*/, const rapidjson::Value& /*options*/) {}

void WidgetReader::applyJsonAnchorPoint(e2d::ui::Widget* /*widget*/, const rapidjson::Value& /*options*/) {}

void WidgetReader::applyDocumentProperties(e2d::ui::Widget* /*widget*/, BinDocLoader* /*loader*/,
                                           stExpBinNode* /*options*/)
{
}

void WidgetReader::beginDocumentProperties(e2d::ui::Widget* /*widget*/) {}

void WidgetReader::endDocumentProperties(e2d::ui::Widget* /*widget*/) {}

bool WidgetReader::applyDocumentBasicKey(e2d::ui::Widget* /*widget*/, BinDocLoader* /*loader*/, stExpBinNode* /*child*/)
{
    return false;
}

bool WidgetReader::applyDocumentColorKey(e2d::ui::Widget* /*widget*/, BinDocLoader* /*loader*/, stExpBinNode* /*child*/)
{
    return false;
}

std::string WidgetReader::jsonResourcePath(const rapidjson::Value& resource, const char* key, int type)
{
    const char* name = JsonValueHelper::getInstance()->getString(resource, key);
    if (!name || (type != 0 && type != 1)) {
        return std::string();
    }
    return name;
}

std::string WidgetReader::documentResourcePath(BinDocLoader* loader, stExpBinNode* resource, int type)
{
    if (!loader || !resource || resource->getChildCount(loader) < 1) {
        return std::string();
    }
    const char* name = resource->getChildren(loader)[0].getValue(loader);
    if (!name || std::strlen(name) < 3 || (type != 0 && type != 1)) {
        return std::string();
    }
    return name;
}

int WidgetReader::parseIntValue(const std::string& text)
{
    return std::atoi(text.c_str());
}

bool WidgetReader::parseBoolValue(const std::string& text)
{
    return parseIntValue(text) == 1;
}

float WidgetReader::parseFloatValue(const std::string& text)
{
    return static_cast<float>(std::atof(text.c_str()));
}

} // namespace studio
