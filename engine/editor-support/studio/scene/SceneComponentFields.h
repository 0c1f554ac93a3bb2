#pragma once
// The settings every scene component entry shares, read from either form of
// the entry: class name, component name, the file data (path, sheet,
// resource type) and, for sounds, the loop flag. In a document entry the
// fields sit at fixed positions and every value is text; a field counts as
// present when its position exists and does not hold a null.

#include <string>

namespace studio {

struct ComponentSource;
class BinDocLoader;
struct stExpBinNode;

struct SceneComponentFields {
    bool fromDocument = false;
    std::string className;
    std::string name;
    bool hasPath = false;
    std::string path;
    bool hasPlistFile = false;
    std::string plistFile;
    int resourceType = -1;
    int loop = 0;

    // False when the source is null, the class name is missing or the file
    // data is missing or empty. `fileDataPosition` is the position of the
    // file data among the fields of a document entry; `loopPosition` that
    // of the loop flag (negative: none).
    bool read(const ComponentSource* source, int fileDataPosition, int loopPosition);

    // The name the component takes: its own, else the class name.
    const std::string& componentName() const { return name.empty() ? className : name; }

    // The value text of field `position` of a document entry; null when the
    // position does not exist or holds a null.
    static const char* documentText(const ComponentSource& source, int position);
};

} // namespace studio
