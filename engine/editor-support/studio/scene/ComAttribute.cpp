/*
 * Answers typed lookups by key from two stores: _dict, which the setters fill, and _doc, the
 * parsed JSON file. serialize checks a scene entry and hands the resolved path to parse, which
 * replaces _doc alone, so values set earlier survive a new file and go on hiding its members of
 * the same key. The getters search _dict first and then ask fileMember, which copes with a _doc
 * that holds no object.
 */
#include "editor-support/studio/scene/ComAttribute.h"

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/scene/SceneComponentFields.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"

#include <new>

namespace studio {

namespace {

const e2d::ObjectFactory::TInfo comAttributeRegistration("ComAttribute", &ComAttribute::createInstance);

constexpr int kAttributeFileDataPosition = 3;

} // namespace

ComAttribute* ComAttribute::create()
{
    auto* component = new (std::nothrow) ComAttribute();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

e2d::Ref* ComAttribute::createInstance()
{
    return create();
}

ComAttribute::ComAttribute()
{
    _name = "CCComAttribute";
}

bool ComAttribute::init()
{
    return true;
}

bool ComAttribute::serialize(void* source)
{
    SceneComponentFields fields;
    if (!fields.read(static_cast<const ComponentSource*>(source), kAttributeFileDataPosition, -1)) {
        return false;
    }
    // The name is set before the path is checked, so an entry refused below still renames the
    // component.
    setName(fields.componentName());
    // The path is checked as the entry spells it, before fullPathForFilename turns it into a full
    // path.
    if (!fields.hasPath || fields.resourceType != 0 || !e2d::isSafeRelativeName(fields.path)) {
        return false;
    }
    return parse(e2d::FileUtils::getInstance()->fullPathForFilename(fields.path));
}

void ComAttribute::setInt(const std::string& key, int value)
{
    _dict[key] = e2d::Value(value);
}

void ComAttribute::setFloat(const std::string& key, float value)
{
    _dict[key] = e2d::Value(value);
}

void ComAttribute::setBool(const std::string& key, bool value)
{
    _dict[key] = e2d::Value(value);
}

void ComAttribute::setString(const std::string& key, const std::string& value)
{
    _dict[key] = e2d::Value(value);
}

const rapidjson::Value* ComAttribute::fileMember(const std::string& key) const
{
    // FindMember may only be called on an object, and _doc is null before the first parse and
    // after a failed one.
    if (!_doc.IsObject()) {
        return nullptr;
    }
    // The temporary value refers to the key's characters without copying them, so key must outlive
    // the search.
    const auto member = _doc.FindMember(rapidjson::Value(key.c_str(), static_cast<rapidjson::SizeType>(key.size())));
    return member == _doc.MemberEnd() ? nullptr : &member->value;
}

int ComAttribute::getInt(const std::string& key, int def) const
{
    const auto found = _dict.find(key);
    if (found != _dict.end()) {
        return found->second.asInt();
    }
    const rapidjson::Value* member = fileMember(key);
    if (!member) {
        return def;
    }
    if (member->IsNull()) {
        return 0;
    }
    if (member->IsInt()) {
        return member->GetInt();
    }
    // Reached by fractions and by integers too large for int. 2.9 gives 2 and -2.9 gives -2, while
    // 3000000000 gives def.
    if (member->IsNumber()) {
        const double value = member->GetDouble();
        // Out of the integer range: the default rather than an undefined cast.
        return value > -2147483649.0 && value < 2147483648.0 ? static_cast<int>(value) : def;
    }
    return def;
}

float ComAttribute::getFloat(const std::string& key, float def) const
{
    const auto found = _dict.find(key);
    if (found != _dict.end()) {
        return found->second.asFloat();
    }
    const rapidjson::Value* member = fileMember(key);
    if (!member) {
        return def;
    }
    if (member->IsNull()) {
        return 0.0f;
    }
    return member->IsNumber() ? static_cast<float>(member->GetDouble()) : def;
}

bool ComAttribute::getBool(const std::string& key, bool def) const
{
    const auto found = _dict.find(key);
    if (found != _dict.end()) {
        return found->second.asBool();
    }
    const rapidjson::Value* member = fileMember(key);
    if (!member) {
        return def;
    }
    // Only a missing key gives def here: a member such as 1 or "true" reads as false even when def
    // is true.
    return member->IsTrue();
}

std::string ComAttribute::getString(const std::string& key, const std::string& def) const
{
    const auto found = _dict.find(key);
    if (found != _dict.end()) {
        return found->second.asString();
    }
    const rapidjson::Value* member = fileMember(key);
    if (!member || !member->IsString()) {
        return def;
    }
    // The stored length is used, so a string with an embedded zero character comes back whole.
    return std::string(member->GetString(), member->GetStringLength());
}

bool ComAttribute::parse(const std::string& jsonFile)
{
    // Cleared before any check, so a failed parse leaves no values of the earlier file behind.
    _doc.SetNull();
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    // The size is checked before reading, so an oversized file is not loaded into memory; one of
    // exactly 4194304 bytes passes.
    if (jsonFile.empty() || files->getFileSize(jsonFile) > static_cast<std::int64_t>(kMaxFileSize)) {
        e2d::log("attribute file '%s': missing or larger than %zu bytes; refused", jsonFile.c_str(), kMaxFileSize);
        return false;
    }
    const std::string content = files->getStringFromFile(jsonFile);
    const char* refusal = parseJsonText(_doc, content.c_str(), content.size());
    // Text such as [1] is valid JSON and gives no refusal, yet has no members to look up, so it is
    // turned down here.
    if (refusal || !_doc.IsObject()) {
        e2d::log("attribute file '%s': %s; refused", jsonFile.c_str(), refusal ? refusal : "not a JSON object");
        _doc.SetNull();
        return false;
    }
    return true;
}

} // namespace studio
