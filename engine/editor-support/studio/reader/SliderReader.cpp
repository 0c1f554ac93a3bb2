/*
 * Fills sliders from JSON, the older binary document or a flatbuffers table, and builds that table
 * from the editor's XML. All of these roads share the sliderImages list, which ties each image's
 * key and XML element to the loader method on the slider, so its order also fixes the order of the
 * arrays used for tables. Where a bar length is given, it is applied after the bar image and only
 * to nine-slice sliders. The table road carries no length and uses the common widget options
 * instead.
 */
#include "editor-support/studio/reader/SliderReader.h"

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/CsbWidgets_generated.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "ui/widgets/Slider.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <iterator>
#include <new>

namespace studio {

namespace {

// The five images of a slider, the bar first.
const WidgetReader::ImageSlot<e2d::ui::Slider> sliderImages[] = {
    {"barFileNameData", "BackGroundData", &e2d::ui::Slider::loadBarTexture},
    {"ballNormalData", "BallNormalData", &e2d::ui::Slider::loadSlidBallTextureNormal},
    {"ballPressedData", "BallPressedData", &e2d::ui::Slider::loadSlidBallTexturePressed},
    {"ballDisabledData", "BallDisabledData", &e2d::ui::Slider::loadSlidBallTextureDisabled},
    {"progressBarData", "ProgressBarData", &e2d::ui::Slider::loadProgressBarTexture},
};

} // namespace

// The factory name is "SliderReader", which the loader forms from the record class "Slider".
STUDIO_READER_REGISTERED(SliderReader)

void SliderReader::applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::applyJsonProperties(widget, options);
    auto* slider = jsonTarget<e2d::ui::Slider>(widget, "SliderReader", "a slider");
    if (!slider) {
        return;
    }
    const JsonValueHelper* json = JsonValueHelper::getInstance();
    const bool scale9 = json->getBool(options, "scale9Enable", false);
    slider->setScale9Enabled(scale9);
    slider->setPercent(json->getInt(options, "percent", 0));
    const float length = json->getFloat(options, "length", 290);
    // The range covers the first slot alone, the bar; the ball and progress images follow after
    // the resize.
    loadJsonImages(slider, options, std::begin(sliderImages), std::begin(sliderImages) + 1);
    // The bar length sizes a nine-slice bar once the bar image is in.
    if (scale9) {
        // Only the width comes from the record, while the height stays as it is: a length of 290
        // on a slider 20 high gives 290 by 20.
        slider->setContentSize(e2d::Size(length, slider->getContentSize().height));
    }
    loadJsonImages(slider, options, std::begin(sliderImages) + 1, std::end(sliderImages));
    // Colour properties are applied once all images have been loaded.
    applyJsonColorProperties(widget, options);
}

void SliderReader::applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options)
{
    auto* slider = dynamic_cast<e2d::ui::Slider*>(widget);
    if (!slider || !loader || !options) {
        return;
    }
    beginDocumentProperties(widget);
    // Starting from the slider's present value means that options without a percent key leave it
    // unchanged.
    int percent = slider->getPercent();
    float length = 0;
    eachDocumentKey(widget, loader, options,
                    [&](const std::string& key, const std::string& value, stExpBinNode* child) {
                        if (key == "scale9Enable") {
                            slider->setScale9Enabled(parseBoolValue(value));
                        } else if (key == "percent") {
                            percent = parseIntValue(value);
                        } else if (key == "length") {
                            length = parseFloatValue(value);
                        } else {
                            // Any key not handled above is tried as an image key against
                            // sliderImages.
                            loadDocumentImage(slider, sliderImages, key, loader, child);
                        }
                    });
    // Done after the walk because the nine-slice flag, the length and the bar image may come in
    // any order; by now all three have been read.
    if (slider->isScale9Enabled()) {
        slider->setContentSize(e2d::Size(length, slider->getContentSize().height));
    }
    // The percent is held back until the size is settled instead of being set as its key turns up.
    slider->setPercent(percent);
    endDocumentProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> SliderReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                        flatbuffers::FlatBufferBuilder* builder)
{
    const auto widgetOptions = WidgetReader::getInstance()->buildOptionsTable(objectData, builder);
    int percent = 0;
    bool displayState = true;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        if (name == "PercentInfo") {
            // Text that does not start with a number gives 0, the same as a missing attribute.
            percent = std::atoi(a->Value());
        } else if (name == "DisplayState") {
            displayState = xmlBool(a->Value());
        }
    }
    // One offset for each entry of sliderImages, in that order: index 0 is the bar and index 4 the
    // progress bar. A new image needs a change here, in the list and in the resources array of
    // applyOptionsTable.
    flatbuffers::Offset<csb::CsbResourceData> written[5];
    // The image tables are written before the options builder opens, as flatbuffers forbids
    // building one table within another.
    writeXmlImages(objectData, builder, sliderImages, written);
    csb::CsbSliderOptionsBuilder options(*builder);
    options.add_widgetOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(widgetOptions.o));
    options.add_barFileNameData(written[0]);
    options.add_ballNormalData(written[1]);
    options.add_ballPressedData(written[2]);
    options.add_ballDisabledData(written[3]);
    options.add_progressBarData(written[4]);
    options.add_percent(percent);
    options.add_displaystate(displayState);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

void SliderReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    auto* slider = tableTarget<e2d::ui::Slider>(node, table, "SliderReader", "a slider");
    if (!slider) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbSliderOptions*>(table);
    // Must follow the order of sliderImages, because the loader methods are matched to these
    // entries by position.
    const csb::CsbResourceData* resources[] = {options->barFileNameData(), options->ballNormalData(),
                                               options->ballPressedData(), options->ballDisabledData(),
                                               options->progressBarData()};
    loadTableImages(slider, sliderImages, resources, true, "SliderReader image");
    // One stored flag drives both the look and the enabled state; the XML side writes true when
    // DisplayState is absent.
    slider->setBright(options->displaystate());
    slider->setEnabled(options->displaystate());
    applyWidgetOptions(slider, options->widgetOptions());
    // Set last, when the images and the common widget options are in place.
    slider->setPercent(options->percent());
}

e2d::Node* SliderReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createApplied<e2d::ui::Slider>(this, options);
}

bool SliderReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    // Besides a sound table this asks for the common widget options, which applyOptionsTable
    // passes on without a check of its own.
    return verifyWidgetTable<csb::CsbSliderOptions>(verifier, options);
}

} // namespace studio
