#pragma once
// One fuzz input through the bitmap-font description reader: whatever it
// accepts must be self-consistent. Shared by the libFuzzer target and the
// corpus replay test.

#include "2d/text/BMFontConfiguration.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

// "" when the input behaved, else what went wrong.
inline std::string runBMFontInput(const uint8_t* data, size_t size)
{
    std::string problem;
    e2d::BMFontConfiguration* config = e2d::BMFontConfiguration::createWithData(data, size, "fuzz/input.fnt");
    if (config) {
        const auto* characters = config->getCharacterSet();
        if (!characters)
            problem = "accepted without a character set";
        else if (characters->size() != config->getFontDefDictionary().size())
            problem = "character set and glyph table disagree";
        for (const auto& entry : config->getFontDefDictionary()) {
            if (static_cast<int>(entry.second.charID) != entry.first)
                problem = "glyph stored under another code";
        }
        if (config->getDescription().empty())
            problem = "no description";
    }
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return problem;
}
