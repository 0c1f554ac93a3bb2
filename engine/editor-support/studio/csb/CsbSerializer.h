#pragma once
// Converts an editor XML layout into a .csb buffer in memory, so that a
// running program can show a layout straight from the editor's file. The
// serializer writes the root, the node tree, the node action with its
// timelines and frames, and the animation list; each node's options table is
// written by the reader of the node's class (buildOptionsTable). Readers that
// meet a sprite-sheet image register its sheet here (addTexture), and ask
// here how the editor's resource kinds read (getResourceType).
//
// The XML comes from outside: a file larger than kMaxXmlSize, text that does
// not parse or a layout without content gives no buffer, with one log line.
// Main thread only; one conversion at a time.

#include <flatbuffers/flatbuffers.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace studio {

class CsbSerializer {
public:
    // Larger editor layouts are refused.
    static constexpr std::size_t kMaxXmlSize = 16u << 20;

    static CsbSerializer* getInstance();

    // Converts the layout file and returns the builder holding the finished
    // buffer, or null when the file yields no convertible content. The
    // serializer keeps the builder until deleteBuilder or the next
    // conversion.
    flatbuffers::FlatBufferBuilder* convertXmlForSimulator(const std::string& fileName);
    // The same from the layout's text; `what` names it in the log.
    flatbuffers::FlatBufferBuilder* convertXmlText(const std::string& text, const std::string& what);
    // Frees the builder and its buffer.
    void deleteBuilder();

    // The editor's resource kinds: "Normal" and "Default" are local files
    // (0); "MarkedSubImage" is a local file in simulator mode and a sheet
    // frame otherwise; every other kind is a sheet frame (1).
    int getResourceType(const std::string& type) const;

    // Lists a sprite sheet the layout needs in the root's texture list. Only
    // a reader writing into this conversion's builder adds to it; other
    // builders are left alone.
    void addTexture(flatbuffers::FlatBufferBuilder* builder, const std::string& plistFile);

    // Set by the callers that show editor files directly; stays set.
    void setSimulatorMode(bool on) { _simulatorMode = on; }
    bool isSimulatorMode() const { return _simulatorMode; }

    // The editor version read by the last conversion ("" when it had none).
    const std::string& getLayoutVersion() const { return _layoutVersion; }

private:
    CsbSerializer();
    ~CsbSerializer() = default;
    CsbSerializer(const CsbSerializer&) = delete;
    CsbSerializer& operator=(const CsbSerializer&) = delete;

    flatbuffers::Offset<flatbuffers::Table> buildNodeTree(const tinyxml2::XMLElement* objectData,
                                                          const std::string& classType);
    flatbuffers::Offset<flatbuffers::Table> buildProjectNodeOptions(const tinyxml2::XMLElement* objectData);
    flatbuffers::Offset<flatbuffers::Table> buildNodeAction(const tinyxml2::XMLElement* animation);
    flatbuffers::Offset<flatbuffers::Table> buildAnimationInfo(const tinyxml2::XMLElement* info);
    flatbuffers::Offset<flatbuffers::Table> buildTimeline(const tinyxml2::XMLElement* timeline);
    flatbuffers::Offset<flatbuffers::Table> buildFrame(const std::string& property, const tinyxml2::XMLElement* frame);
    flatbuffers::Offset<flatbuffers::Table> buildEasingData(const tinyxml2::XMLElement* frame);

    std::vector<flatbuffers::Offset<flatbuffers::String>> _textureList;
    std::vector<flatbuffers::Offset<flatbuffers::String>> _texturePngList;
    bool _simulatorMode = false;
    std::unique_ptr<flatbuffers::FlatBufferBuilder> _builder;
    std::string _layoutVersion;
};

} // namespace studio
