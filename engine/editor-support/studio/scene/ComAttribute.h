#pragma once
// A scene component holding typed values by key: values set through it win
// over the top-level members of the JSON file it was read from, and a key
// found in neither gives the caller's default. Main thread only.

#include "2d/core/Component.h"
#include "base/Value.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

namespace studio {

class ComAttribute : public e2d::Component {
public:
    // Attribute files larger than this are refused.
    static constexpr std::size_t kMaxFileSize = 4u << 20;

    // Autoreleased, named "CCComAttribute"; null when it cannot be allocated.
    static ComAttribute* create();
    // The object factory's creator.
    static e2d::Ref* createInstance();

    bool init() override;
    // Reads a scene file entry (a ComponentSource) and parses the attribute
    // file it names; false for an entry that does not check or a file that
    // does not parse.
    bool serialize(void* source) override;

    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);

    // A JSON null member reads as 0 (false for booleans); a member of
    // another kind than the getter reads gives the default.
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.0f) const;
    // True from the file only for the JSON value true.
    bool getBool(const std::string& key, bool def = false) const;
    std::string getString(const std::string& key, const std::string& def = "") const;

    // Reads the file and parses it, replacing the earlier file's values;
    // true when it parses as a JSON object.
    bool parse(const std::string& jsonFile);

protected:
    ComAttribute();
    ~ComAttribute() override = default;

private:
    // The top-level member `key` of the file, or null.
    const rapidjson::Value* fileMember(const std::string& key) const;

    e2d::ValueMap _dict;
    rapidjson::Document _doc;
};

} // namespace studio
