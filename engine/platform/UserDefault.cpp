/*
 * Serves typed preferences from a PreferenceStore while draining an older XML document into it key
 * by key. A getter first looks for the key in the XML; a hit is converted, passed to the matching
 * setter and flushed, and otherwise the store answers. Setters drop the XML entry before they
 * write to the store, because a leftover entry would win the next read. When the store writes no
 * file, the XML is left alone and the keys concerned are remembered in _legacyLeftInPlace instead.
 */
#include "platform/UserDefault.h"

#include "base/Base64.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/PreferenceStore.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace e2d {

namespace {

UserDefault* s_userDefault = nullptr;
std::string s_legacyFilePath;
// Stays set after destroyInstance, so an instance created later does not register the exit handler
// twice.
bool s_exitFlushRegistered = false;

void flushUserDefaultAtExit()
{
    // Null once destroyInstance has run; the destructor has already flushed in that case.
    if (s_userDefault)
        s_userDefault->flush();
}

// The legacy document with the element of one key (null when absent).
struct LegacyLookup {
    // Owns the tree that node points into, so node is valid only as long as this struct lives.
    // Whitespace is preserved because a string value may begin or end with spaces.
    tinyxml2::XMLDocument doc{true, tinyxml2::PRESERVE_WHITESPACE};
    tinyxml2::XMLElement* node = nullptr;
};

// Mirrors the platform's number-to-text rules for a number read as a string.
std::string preferenceNumberAsText(const PreferenceStore::Entry& e)
{
    char text[40];
    switch (e.kind) {
    case PreferenceStore::Kind::Bool:
    case PreferenceStore::Kind::Int:
        std::snprintf(text, sizeof(text), "%d", PreferenceStore::toInt(e.number, 0));
        break;
    case PreferenceStore::Kind::Float:
        // Nine significant digits are enough to identify any float: 0.1f reads as "0.100000001". A
        // double needs the seventeen used below.
        std::snprintf(text, sizeof(text), "%.9g", e.number);
        break;
    default:
        std::snprintf(text, sizeof(text), "%.17g", e.number);
        break;
    }
    return text;
}

bool prefsIsNumberKind(PreferenceStore::Kind k)
{
    return k != PreferenceStore::Kind::String && k != PreferenceStore::Kind::Data;
}

PreferenceStore::Entry prefsNumberEntry(PreferenceStore::Kind kind, double number)
{
    PreferenceStore::Entry e;
    e.kind = kind;
    e.number = number;
    return e;
}

} // namespace

UserDefault* UserDefault::getInstance()
{
    if (!s_userDefault) {
        // Must be set before the first lookup, as isXMLFileExist treats an empty path as no file.
        // It outlives destroyInstance.
        s_legacyFilePath = PreferenceStore::legacyDocumentPath();
        s_userDefault = new UserDefault();
        if (!s_exitFlushRegistered) {
            std::atexit(flushUserDefaultAtExit);
            s_exitFlushRegistered = true;
        }
    }
    return s_userDefault;
}

void UserDefault::destroyInstance()
{
    delete s_userDefault;
    s_userDefault = nullptr;
}

const std::string& UserDefault::getXMLFilePath()
{
    return s_legacyFilePath;
}

bool UserDefault::isXMLFileExist()
{
    FileUtils* fs = FileUtils::getInstance();
    return fs && !s_legacyFilePath.empty() && fs->isFileExist(s_legacyFilePath);
}

UserDefault::UserDefault() : _store(std::make_unique<PreferenceStore>(PreferenceStore::defaultPath())) {}

UserDefault::~UserDefault()
{
    // Values set since the last flush would otherwise be lost with the store.
    _store->flush();
}

// ---- legacy file ----------------------------------------------------------

namespace {

// With mayWrite false an empty legacy file is left in place.
bool findLegacyNode(LegacyLookup& lookup, const char* key, bool& unreadable, bool mayWrite)
{
    // The unreadable flag belongs to the instance and is passed by reference, so one failed parse
    // below ends all later lookups through it.
    if (!key || unreadable || !UserDefault::isXMLFileExist())
        return false;
    const std::string& path = UserDefault::getXMLFilePath();
    const std::string text = FileUtils::getInstance()->getStringFromFile(path);
    // Unlike a parse error, an empty read does not set the flag, so the next lookup tries the file
    // again.
    if (text.empty()) {
        log("can not read xml file");
        return false;
    }
    // The file is read and parsed afresh for every lookup, so entries deleted by an earlier call
    // are already gone from this tree.
    lookup.doc.Parse(text.data(), text.size());
    tinyxml2::XMLElement* root = lookup.doc.RootElement();
    if (lookup.doc.ErrorID() != tinyxml2::XML_SUCCESS || !root) {
        log("read root node error");
        // The file is left in place but not parsed again in this process.
        unreadable = true;
        return false;
    }
    // A root without child elements means every entry has been moved, so the file has no further
    // use.
    if (!root->FirstChildElement()) {
        if (mayWrite)
            FileUtils::getInstance()->removeFile(path);
        return false;
    }
    lookup.node = root->FirstChildElement(key);
    return lookup.node != nullptr;
}

void deleteLegacyNode(LegacyLookup& lookup)
{
    if (!lookup.node)
        return;
    // DeleteNode frees the element, hence the pointer is cleared before anything else can use it.
    lookup.doc.DeleteNode(lookup.node);
    lookup.node = nullptr;
    if (lookup.doc.SaveFile(UserDefault::getXMLFilePath().c_str(), false) != tinyxml2::XML_SUCCESS)
        log("cannot save '%s'", UserDefault::getXMLFilePath().c_str());
}

} // namespace

bool UserDefault::takeLegacyText(const char* key, std::string& text)
{
    // The store already answers for these keys. Reading the XML again would bring back the old
    // value over one set since.
    if (key && _legacyLeftInPlace.count(key) != 0)
        return false;
    LegacyLookup lookup;
    if (!findLegacyNode(lookup, key, _legacyUnreadable, _store->writesFile()))
        return false;
    const tinyxml2::XMLNode* first = lookup.node->FirstChild();
    // An element such as <name/> carries no value to migrate. It is dropped, or marked when files
    // may not change, and the getter goes on to the store.
    if (!first) {
        if (_store->writesFile())
            deleteLegacyNode(lookup);
        else
            _legacyLeftInPlace.insert(key);
        return false;
    }
    text = first->Value() ? first->Value() : "";
    return true;
}

void UserDefault::removeLegacyEntry(const char* key)
{
    // A store that writes nothing must not take a value out of the legacy
    // file either: the value would be in no file at all.
    if (!_store->writesFile()) {
        // Marking the key has the same effect on later reads as deleting the element, but lasts
        // only as long as this instance.
        _legacyLeftInPlace.insert(key);
        return;
    }
    LegacyLookup lookup;
    if (findLegacyNode(lookup, key, _legacyUnreadable, true))
        deleteLegacyNode(lookup);
}

// ---- getters --------------------------------------------------------------

template <typename T, typename Set, typename FromLegacy, typename FromString, typename FromNumber>
T UserDefault::readValue(const char* key, const T& defaultValue, Set set, FromLegacy fromLegacy, FromString fromString,
                         FromNumber fromNumber)
{
    std::string text;
    // The XML is asked before the store: setters remove or mark its entry, so one still found here
    // has not been replaced through this class.
    if (takeLegacyText(key, text)) {
        const T v = fromLegacy(text);
        (this->*set)(key, v); // also removes the legacy entry
        // Plain setters wait for a later flush, but here the setter may just have deleted the only
        // copy on disk.
        flush();
        return v;
    }
    const PreferenceStore::Entry* e = key ? _store->find(key) : nullptr;
    if (!e)
        return defaultValue;
    if (prefsIsNumberKind(e->kind))
        return fromNumber(*e);
    if (e->kind == PreferenceStore::Kind::String)
        return fromString(e->bytes);
    // Reached for a byte block, which has no conversion to the other types.
    return defaultValue;
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue)
{
    return readValue(
        key, defaultValue, &UserDefault::setBoolForKey, [](const std::string& text) { return text == "true"; },
        [](const std::string& bytes) {
            // Leading spaces and sign skipped; Y, y, T, t or a non-zero digit is true.
            const char* p = bytes.c_str();
            while (*p == ' ' || *p == '\t' || *p == '\n')
                ++p;
            if (*p == '+' || *p == '-')
                ++p;
            while (*p == '0')
                ++p;
            // Zeros were skipped above, so "-007" stops at 7 and is true, while "000" stops at the
            // terminator and is false. strchr also matches the terminator, which is why it is
            // ruled out separately.
            return std::strchr("YyTt123456789", *p) != nullptr && *p != '\0';
        },
        [](const PreferenceStore::Entry& e) { return e.number != 0.0; });
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue)
{
    return readValue(
        key, defaultValue, &UserDefault::setIntegerForKey, PreferenceStore::textToInt, PreferenceStore::textToInt,
        [defaultValue](const PreferenceStore::Entry& e) { return PreferenceStore::toInt(e.number, defaultValue); });
}

float UserDefault::getFloatForKey(const char* key, float defaultValue)
{
    const auto fromText = [](const std::string& text) { return PreferenceStore::toFloat(std::atof(text.c_str())); };
    return readValue(key, defaultValue, &UserDefault::setFloatForKey, fromText, fromText,
                     [](const PreferenceStore::Entry& e) { return PreferenceStore::toFloat(e.number); });
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue)
{
    // atof yields 0 for text that holds no number, so a string entry "abc" reads as 0.0 and not as
    // defaultValue.
    const auto fromText = [](const std::string& text) { return std::atof(text.c_str()); };
    return readValue(key, defaultValue, &UserDefault::setDoubleForKey, fromText, fromText,
                     [](const PreferenceStore::Entry& e) { return e.number; });
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue)
{
    const auto same = [](const std::string& text) { return text; };
    return readValue(key, defaultValue, &UserDefault::setStringForKey, same, same, preferenceNumberAsText);
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue)
{
    std::string text;
    // Does not go through readValue because decoding can fail, and a failure must leave the XML
    // entry alone and fall through to the store.
    if (takeLegacyText(key, text)) {
        unsigned char* decoded = nullptr;
        int length = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<unsigned int>(text.size()), &decoded);
        if (decoded && length > 0) {
            Data v;
            v.fastSet(decoded, length);
            // Takes the XML entry out, or marks it, and stores the decoded bytes, as the setter
            // does in readValue.
            setDataForKey(key, v);
            flush();
            return v;
        }
        // Only the failure path frees the buffer here; on success it was handed to v. The pointer
        // may still be null, which free accepts.
        std::free(decoded);
        // Undecodable text stays in the legacy file; the store answers.
        log("legacy preference '%s' is not valid base64; left in place", key);
    }
    const PreferenceStore::Entry* e = key ? _store->find(key) : nullptr;
    // Strings and numbers are not converted to bytes; they give defaultValue.
    if (!e || e->kind != PreferenceStore::Kind::Data)
        return defaultValue;
    Data v;
    v.copy(reinterpret_cast<const unsigned char*>(e->bytes.data()), static_cast<int64_t>(e->bytes.size()));
    return v;
}

// ---- setters --------------------------------------------------------------

void UserDefault::setBoolForKey(const char* key, bool value)
{
    if (!key)
        return;
    // Comes before the store write in every setter. It parses the XML file again if one exists, so
    // the first writes of a session cost more while that file remains.
    removeLegacyEntry(key);
    _store->set(key, prefsNumberEntry(PreferenceStore::Kind::Bool, value ? 1.0 : 0.0));
}

void UserDefault::setIntegerForKey(const char* key, int value)
{
    if (!key)
        return;
    removeLegacyEntry(key);
    // Numbers of all kinds travel as double, which holds every 32-bit integer and every float
    // exactly; the kind records how to turn them back into text.
    _store->set(key, prefsNumberEntry(PreferenceStore::Kind::Int, value));
}

void UserDefault::setFloatForKey(const char* key, float value)
{
    if (!key)
        return;
    removeLegacyEntry(key);
    _store->set(key, prefsNumberEntry(PreferenceStore::Kind::Float, value));
}

void UserDefault::setDoubleForKey(const char* key, double value)
{
    if (!key)
        return;
    removeLegacyEntry(key);
    _store->set(key, prefsNumberEntry(PreferenceStore::Kind::Double, value));
}

void UserDefault::setStringForKey(const char* key, const std::string& value)
{
    if (!key)
        return;
    removeLegacyEntry(key);
    PreferenceStore::Entry e;
    e.kind = PreferenceStore::Kind::String;
    e.bytes = value;
    _store->set(key, std::move(e));
}

void UserDefault::setDataForKey(const char* key, const Data& value)
{
    if (!key)
        return;
    removeLegacyEntry(key);
    PreferenceStore::Entry e;
    e.kind = PreferenceStore::Kind::Data;
    // Null data still creates an entry with no bytes, so a later getDataForKey returns empty data
    // and not its default.
    if (!value.isNull())
        e.bytes.assign(reinterpret_cast<const char*>(value.getBytes()), static_cast<size_t>(value.getSize()));
    _store->set(key, std::move(e));
}

void UserDefault::flush()
{
    _store->flush();
}

void UserDefault::deleteValueForKey(const char* key)
{
    if (!key)
        return;
    // With a store that writes no file this only marks the key, which is enough to keep the old
    // value from being read again by this instance.
    removeLegacyEntry(key);
    _store->remove(key);
    flush();
}

} // namespace e2d
