#include "editor-support/studio/JsonValueHelper.h"

#include <cmath>
#include <limits>
#include <new>

namespace studio {

namespace {

JsonValueHelper* jsonHelperInstance = nullptr;

const rapidjson::Value& nullValue()
{
    static const rapidjson::Value value;
    return value;
}

const rapidjson::Value* findMember(const rapidjson::Value& root, const char* key)
{
    if (!key || !root.IsObject()) {
        return nullptr;
    }
    auto member = root.FindMember(key);
    if (member == root.MemberEnd() || member->value.IsNull()) {
        return nullptr;
    }
    return &member->value;
}

} // namespace

JsonValueHelper* JsonValueHelper::getInstance()
{
    if (!jsonHelperInstance) {
        jsonHelperInstance = new (std::nothrow) JsonValueHelper();
    }
    return jsonHelperInstance;
}

void JsonValueHelper::destroyInstance()
{
    delete jsonHelperInstance;
    jsonHelperInstance = nullptr;
}

const rapidjson::Value& JsonValueHelper::getMember(const rapidjson::Value& root, const char* key) const
{
    const rapidjson::Value* member = findMember(root, key);
    return member ? *member : nullValue();
}

const rapidjson::Value& JsonValueHelper::getMemberElement(const rapidjson::Value& root, const char* key,
                                                          int index) const
{
    return getElement(getMember(root, key), index);
}

const rapidjson::Value& JsonValueHelper::getElement(const rapidjson::Value& root, int index) const
{
    return hasElement(root, index) ? root[static_cast<rapidjson::SizeType>(index)] : nullValue();
}

int JsonValueHelper::getInt(const rapidjson::Value& root, const char* key, int def) const
{
    const rapidjson::Value* member = findMember(root, key);
    if (!member || !member->IsNumber()) {
        return def;
    }
    if (member->IsInt()) {
        return member->GetInt();
    }
    const double value = member->GetDouble();
    if (!(value > static_cast<double>(std::numeric_limits<int>::min()) &&
          value < static_cast<double>(std::numeric_limits<int>::max()))) {
        return def;
    }
    return static_cast<int>(value);
}

float JsonValueHelper::getFloat(const rapidjson::Value& root, const char* key, float def) const
{
    const rapidjson::Value* member = findMember(root, key);
    return member && member->IsNumber() ? static_cast<float>(member->GetDouble()) : def;
}

bool JsonValueHelper::getBool(const rapidjson::Value& root, const char* key, bool def) const
{
    const rapidjson::Value* member = findMember(root, key);
    return member ? member->IsTrue() : def;
}

const char* JsonValueHelper::getString(const rapidjson::Value& root, const char* key, const char* def) const
{
    const rapidjson::Value* member = findMember(root, key);
    return member && member->IsString() ? member->GetString() : def;
}

int JsonValueHelper::getArraySize(const rapidjson::Value& root, const char* key, int def) const
{
    const rapidjson::Value* member = findMember(root, key);
    return member && member->IsArray() ? static_cast<int>(member->Size()) : def;
}

float JsonValueHelper::getFloatAt(const rapidjson::Value& root, const char* key, int index, float def) const
{
    const rapidjson::Value& element = getMemberElement(root, key, index);
    return element.IsNumber() ? static_cast<float>(element.GetDouble()) : def;
}

const char* JsonValueHelper::getStringAt(const rapidjson::Value& root, const char* key, int index,
                                         const char* def) const
{
    const rapidjson::Value& element = getMemberElement(root, key, index);
    return element.IsString() ? element.GetString() : def;
}

const rapidjson::Value& JsonValueHelper::getObjectAt(const rapidjson::Value& root, const char* key, int index) const
{
    return getMemberElement(root, key, index);
}

bool JsonValueHelper::hasMember(const rapidjson::Value& root, const char* key) const
{
    return key && root.IsObject() && root.HasMember(key);
}

bool JsonValueHelper::hasElement(const rapidjson::Value& array, int index) const
{
    return array.IsArray() && index >= 0 && static_cast<rapidjson::SizeType>(index) < array.Size();
}

} // namespace studio
