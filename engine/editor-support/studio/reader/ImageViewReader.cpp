/*
 * Fills image widgets from three sources: JSON, the binary document and options tables, and writes
 * those tables from editor XML. Each road lets the WidgetReader base handle the common properties
 * and then adds the image, the nine-slice flag, the nine-slice size and the cap insets. The order
 * of steps matters, because loading an image and applying the common options can both affect the
 * size; the explicit size is therefore set late on the JSON and table roads. createNodeFromTable
 * makes the widget and applies the table through this same reader.
 */
#include "editor-support/studio/reader/ImageViewReader.h"

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/CsbWidgets_generated.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "ui/widgets/ImageView.h"

#include <tinyxml2.h>

#include <new>

namespace studio {

STUDIO_READER_REGISTERED(ImageViewReader)

void ImageViewReader::applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::applyJsonProperties(widget, options);
    auto* image = jsonTarget<e2d::ui::ImageView>(widget, "ImageViewReader", "an image view");
    if (!image) {
        return;
    }
    const JsonValueHelper* json = JsonValueHelper::getInstance();
    const rapidjson::Value& resource = json->getMember(options, "fileNameData");
    const int type = json->getInt(resource, "resourceType", 0);
    const char* name = json->getString(resource, "path");
    // A missing or empty path leaves the widget's current image alone.
    if (name && *name) {
        image->loadTexture(jsonResourcePath(resource, "path", type), textureTypeOf(type));
    }
    const bool scale9 = json->getBool(options, "scale9Enable", false);
    image->setScale9Enabled(scale9);
    // Size and insets count only with nine-slice on; a size that the file leaves out becomes 80 by
    // 80.
    if (scale9) {
        image->setContentSize(
            e2d::Size(json->getFloat(options, "scale9Width", 80), json->getFloat(options, "scale9Height", 80)));
        // The colour properties come last here, after the image has been loaded and sized.
        image->setCapInsets(jsonCapInsets(options, 1));
    }
    applyJsonColorProperties(widget, options);
}

void ImageViewReader::applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options)
{
    WidgetReader::applyDocumentProperties(widget, loader, options);
    auto* image = dynamic_cast<e2d::ui::ImageView*>(widget);
    if (!image || !loader || !options) {
        return;
    }
    beginDocumentProperties(widget);
    // The insets arrive as separate keys, so they are gathered here during the walk and handed to
    // the image once, after it.
    e2d::Rect capInsets(0, 0, 0, 0);
    eachDocumentKey(widget, loader, options,
                    [&](const std::string& key, const std::string& value, stExpBinNode* child) {
                        // The shared helper gets first look at each key; only keys it does not
                        // take are compared with the two size keys.
                        if (applyDocumentNineSliceKey(image, "fileNameData", key, value, loader, child, &capInsets)) {
                            return;
                        }
                        if (key == "scale9Width") {
                            // Each key changes one side and keeps the other, so their order is
                            // free: from 46 by 46, a width of 120 gives 120 by 46, and a height of
                            // 60 then gives 120 by 60.
                            image->setContentSize(e2d::Size(parseFloatValue(value), image->getContentSize().height));
                        } else if (key == "scale9Height") {
                            image->setContentSize(e2d::Size(image->getContentSize().width, parseFloatValue(value)));
                        }
                    });
    // The flag is read back from the widget, since it may have been switched by a key during the
    // walk.
    if (image->isScale9Enabled()) {
        image->setCapInsets(capInsets);
    }
    endDocumentProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> ImageViewReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                           flatbuffers::FlatBufferBuilder* builder)
{
    const auto widgetOptions = WidgetReader::getInstance()->buildOptionsTable(objectData, builder);
    bool scale9 = false;
    float width = 0, height = 0;
    e2d::Rect insets(0, 0, 0, 0);
    XmlResource file;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        if (name == "Scale9Enable") {
            scale9 = xmlBool(a->Value());
        } else {
            readXmlCapInset(name, a->Value(), &insets);
        }
    }
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string name = child->Name();
        // The attributes were read in the loop above, so the flag is final here. Without
        // nine-slice the size written to the table stays 0 by 0, and applyOptionsTable uses the
        // common size instead.
        if (name == "Size" && scale9) {
            readXmlPair(child, "X", "Y", &width, &height);
        } else if (name == "FileData") {
            file = readXmlResource(child);
            registerXmlTexture(builder, file);
        }
    }
    // The resource is written before the options builder opens, as FlatBuffers cannot nest tables.
    // The insets and the size are structs, copied inline into the table, so locals are enough for
    // them.
    const auto fileData = writeResource(builder, file);
    const csb::CsbCapInsets capInsets(insets.origin.x, insets.origin.y, insets.size.width, insets.size.height);
    const csb::CsbSize scale9Size(width, height);
    csb::CsbImageViewOptionsBuilder options(*builder);
    options.add_widgetOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(widgetOptions.o));
    options.add_fileNameData(fileData);
    options.add_capInsets(&capInsets);
    options.add_scale9Size(&scale9Size);
    options.add_scale9Enabled(scale9);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

void ImageViewReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    auto* image = tableTarget<e2d::ui::ImageView>(node, table, "ImageViewReader", "an image view");
    if (!image) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbImageViewOptions*>(table);
    std::string path;
    const int type = locateResource(options->fileNameData(), true, "ImageViewReader image", &path);
    // A negative type means there is no resource to load; the rest of the table is still applied.
    if (type >= 0) {
        image->loadTexture(path, textureTypeOf(type));
    }
    const bool scale9 = options->scale9Enabled();
    image->setScale9Enabled(scale9);
    applyWidgetOptions(image, options->widgetOptions());
    if (scale9) {
        // Both automatic size modes are switched off before the size is set, so that the
        // nine-slice size holds instead of the image's own.
        image->setUnifySizeEnabled(false);
        image->ignoreContentAdaptWithSize(false);
        const csb::CsbSize* size = options->scale9Size();
        // A table with nine-slice on but no size gives a size of 0 by 0, not the common one.
        image->setContentSize(size ? e2d::Size(size->width(), size->height()) : e2d::Size(0, 0));
        if (const csb::CsbCapInsets* insets = options->capInsets()) {
            image->setCapInsets(e2d::Rect(insets->x(), insets->y(), insets->width(), insets->height()));
        }
    } else if (const csb::CsbWidgetOptions* common = options->widgetOptions()) {
        // The common size is set directly, after the image and the widget options; without one the
        // widget keeps the size it has by now.
        if (const csb::CsbSize* size = common->size()) {
            image->setContentSize(e2d::Size(size->width(), size->height()));
        }
    }
}

e2d::Node* ImageViewReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createApplied<e2d::ui::ImageView>(this, options);
}

bool ImageViewReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyWidgetTable<csb::CsbImageViewOptions>(verifier, options);
}

} // namespace studio
