/*
 * Turns one scene component entry into a flat set of settings, so a component need not care which
 * file form the entry came from. read takes the JSON branch when the source has a JSON object and
 * the positional branch otherwise; both fill the same members. Positional reads go through two
 * bounds-checked text lookups, one for the entry's own fields and one for the children of its file
 * data.
 */
#include "editor-support/studio/scene/SceneComponentFields.h"

#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/scene/ComponentSource.h"

#include <cstdlib>

namespace studio {

namespace {

constexpr int kKindNull = 0;

// Positions of the file data's own fields.
constexpr int kPathPosition = 0;
constexpr int kPlistPosition = 1;
constexpr int kResourceTypePosition = 2;

const char* fileDataText(BinDocLoader* document, stExpBinNode* node, int position)
{
    // Positions run from 0 to the child count less one: with 2 children, position 2 gives null, so
    // a short file data record reads as having no resource type.
    if (!node || position < 0 || position >= node->getChildCount(document)) {
        return nullptr;
    }
    stExpBinNode* child = node->getChildren(document) + position;
    if (child->getKind(document) == kKindNull) {
        return nullptr;
    }
    return child->getValue(document);
}

} // namespace

const char* SceneComponentFields::documentText(const ComponentSource& source, int position)
{
    // fieldCount is the only bound on the record array, so it must match the records at `fields`:
    // with 4, position 3 is the last one read.
    if (!source.fields || !source.document || position < 0 || position >= source.fieldCount) {
        return nullptr;
    }
    stExpBinNode* field = source.fields + position;
    if (field->getKind(source.document) == kKindNull) {
        return nullptr;
    }
    return field->getValue(source.document);
}

// Members are set as they are found and not cleared first, so call this on a fresh object; a false
// return can leave className and name filled in.
bool SceneComponentFields::read(const ComponentSource* source, int fileDataPosition, int loopPosition)
{
    if (!source) {
        return false;
    }
    if (source->json) {
        fromDocument = false;
        const rapidjson::Value& entry = *source->json;
        JsonValueHelper* json = JsonValueHelper::getInstance();
        const char* classText = json->getString(entry, "classname");
        if (!classText) {
            return false;
        }
        className = classText;
        if (const char* nameText = json->getString(entry, "name")) {
            name = nameText;
        }
        const rapidjson::Value& fileData = json->getMember(entry, "fileData");
        if (!fileData.IsObject()) {
            return false;
        }
        if (const char* pathText = json->getString(fileData, "path")) {
            hasPath = true;
            path = pathText;
        }
        if (const char* plistText = json->getString(fileData, "plistFile")) {
            hasPlistFile = true;
            plistFile = plistText;
        }
        resourceType = json->getInt(fileData, "resourceType", -1);
        // A negative loopPosition switches the flag off here too, even when the entry has a "loop"
        // key.
        loop = loopPosition >= 0 ? json->getInt(entry, "loop", 0) : 0;
        return true;
    }
    if (!source->fields || !source->document) {
        return false;
    }
    fromDocument = true;
    const char* classText = documentText(*source, 1);
    if (!classText) {
        return false;
    }
    className = classText;
    if (const char* nameText = documentText(*source, 2)) {
        name = nameText;
    }
    if (fileDataPosition < 0 || fileDataPosition >= source->fieldCount) {
        return false;
    }
    stExpBinNode* fileData = source->fields + fileDataPosition;
    if (fileData->getChildCount(source->document) <= 0) {
        return false;
    }
    if (const char* pathText = fileDataText(source->document, fileData, kPathPosition)) {
        hasPath = true;
        path = pathText;
    }
    if (const char* plistText = fileDataText(source->document, fileData, kPlistPosition)) {
        hasPlistFile = true;
        plistFile = plistText;
    }
    const char* typeText = fileDataText(source->document, fileData, kResourceTypePosition);
    // atoi gives 0 for text that is not a number, so malformed text reads as type 0, while a
    // missing or null field reads as -1.
    resourceType = typeText ? std::atoi(typeText) : -1;
    if (loopPosition >= 0) {
        const char* loopText = documentText(*source, loopPosition);
        loop = loopText ? std::atoi(loopText) : 0;
    }
    return true;
}

} // namespace studio
