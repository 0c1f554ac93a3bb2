#pragma once
// One fuzz input through the rich-text markup reader and both layouts: the
// bytes are read as markup; whatever the reader accepts must hold only
// elements within the reader's bounds (count, font sizes, image sizes,
// image names inside the resource folders), and laying it out wrapped, by
// word and by character, and size-adapting must finish with finite piece
// positions. Needs a director on a GL context. Shared by the libFuzzer
// target and the corpus replay test.

#include "2d/text/FontAtlasCache.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "platform/SafeName.h"
#include "ui/richtext/MyXMLVisitor.h"
#include "ui/richtext/RichElementImage.h"
#include "ui/richtext/RichElementText.h"
#include "ui/richtext/RichText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

// Laid-out children whose position is not finite: "" when none.
inline std::string richTextMarkupPlacement(e2d::ui::RichText* rich)
{
    rich->formatText();
    for (e2d::Node* child : rich->getChildren()) {
        const e2d::Vec2 p = child->getPosition();
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return "a piece was placed at a position that is not finite";
    }
    return "";
}

// "" when the input behaved, else what went wrong. The default face is the
// given font file, so most runs lay out with one glyph atlas.
inline std::string runRichTextMarkupInput(const uint8_t* data, size_t size, const std::string& defaultFace)
{
    using namespace e2d;
    using namespace e2d::ui;
    std::string problem;
    ValueMap defaults;
    defaults[RichText::KEY_FONT_FACE] = Value(defaultFace);
    defaults[RichText::KEY_FONT_SIZE] = Value(14.0f);
    RichText* rich = RichText::createWithXML(std::string(reinterpret_cast<const char*>(data), size), defaults);
    if (rich) {
        if (rich->getElements().size() > RichText::kMaxElements)
            problem = "accepted more elements than the bound";
        for (RichElement* element : rich->getElements()) {
            if (element->equalType(RichElement::Type::TEXT)) {
                const float fontSize = static_cast<RichElementText*>(element)->getFontSize();
                if (!(fontSize >= 0.0f && fontSize <= MyXMLVisitor::kMaxFontSize))
                    problem = "a text run has a font size outside the bound";
            } else if (element->equalType(RichElement::Type::IMAGE)) {
                auto* image = static_cast<RichElementImage*>(element);
                if (!image->getFilePath().empty() && !isSafeRelativeName(image->getFilePath()))
                    problem = "an image names a file outside the resource folders";
                if (image->getWidth() > MyXMLVisitor::kMaxImageSide || image->getHeight() > MyXMLVisitor::kMaxImageSide)
                    problem = "an image is larger than the bound";
            }
        }
        rich->ignoreContentAdaptWithSize(false);
        rich->setContentSize(Size(120, 60));
        std::string placed = richTextMarkupPlacement(rich);
        rich->setWrapMode(RichText::WrapMode::BY_CHARACTER);
        placed += richTextMarkupPlacement(rich);
        rich->ignoreContentAdaptWithSize(true);
        placed += richTextMarkupPlacement(rich);
        if (!placed.empty())
            problem = placed;
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    // No glyph atlas outlives the input: each one starts from the same state.
    FontAtlasCache::purgeCachedData();
    return problem;
}
