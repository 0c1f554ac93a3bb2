#pragma once
// Fixed-width text drawn straight from a character-map image: each byte of
// the string selects one cell of the atlas grid, counted from the first
// character (bytes below it wrap modulo 256). Multi-byte UTF-8 characters
// therefore show as one cell per byte. Main thread only.

#include "2d/draw/AtlasNode.h"
#include "2d/text/LabelProtocol.h"

#include <string>

namespace e2d {

class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    // An empty label; initialise it with one of the initWithString forms.
    static LabelAtlas* create();
    // Null when the image or the cell size is refused.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                              int startCharMap);
    // From a property list naming "textureFilename" (beside the list),
    // "itemWidth" and "itemHeight" (pixels) and "firstChar". Null when the
    // texture it names cannot be used.
    static LabelAtlas* create(const std::string& text, const std::string& fntFile);

    bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                        int startCharMap);
    bool initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    bool initWithString(const std::string& text, const std::string& fntFile);

    void updateAtlasValues() override;

    // A text longer than the atlas can ever hold is refused with a log line
    // and the label keeps its old text.
    void setString(const std::string& label) override;
    const std::string& getString() const override { return _string; }

    std::string getDescription() const override;

protected:
    LabelAtlas() = default;
    void updateColor() override;

    std::string _string;
    int _mapStartChar = 0;
};

} // namespace e2d
