#pragma once
// What a scene component reads its settings from: its JSON object in a JSON
// scene, or the first field record of its entry together with the binary
// document that owns it in a document scene. The scene reader fills one per
// component entry and passes its address to Component::serialize.

#include <rapidjson/document.h>

namespace studio {

class BinDocLoader;
struct stExpBinNode;

struct ComponentSource {
    const rapidjson::Value* json = nullptr;
    stExpBinNode* fields = nullptr;
    BinDocLoader* document = nullptr;
    // Number of field records at `fields` (document form).
    int fieldCount = 0;
};

} // namespace studio
