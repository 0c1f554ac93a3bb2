#pragma once
// Key-value preferences kept across runs: booleans, integers, floats, doubles,
// strings and byte blocks under string keys. Values live in the platform's
// preference store; entries of the older "UserDefault.xml" file (in the user's
// cache folder) move into it one key at a time, the first time a key is read
// or written, and leave the file. While another process holds the store's
// file (see PreferenceStore), this one changes neither file: its values stay
// in memory, legacy entries it took included. Main thread only.

#include "base/Data.h"

#include <memory>
#include <set>
#include <string>

namespace e2d {

class PreferenceStore;

class UserDefault {
public:
    static UserDefault* getInstance();
    static void destroyInstance();
    // The legacy file's path ("" before the first getInstance).
    static const std::string& getXMLFilePath();
    static bool isXMLFileExist();

    bool getBoolForKey(const char* key) { return getBoolForKey(key, false); }
    int getIntegerForKey(const char* key) { return getIntegerForKey(key, 0); }
    float getFloatForKey(const char* key) { return getFloatForKey(key, 0.0f); }
    double getDoubleForKey(const char* key) { return getDoubleForKey(key, 0.0); }
    std::string getStringForKey(const char* key) { return getStringForKey(key, ""); }

    virtual bool getBoolForKey(const char* key, bool defaultValue);
    virtual int getIntegerForKey(const char* key, int defaultValue);
    virtual float getFloatForKey(const char* key, float defaultValue);
    virtual double getDoubleForKey(const char* key, double defaultValue);
    virtual std::string getStringForKey(const char* key, const std::string& defaultValue);
    virtual Data getDataForKey(const char* key, const Data& defaultValue);
    virtual void setBoolForKey(const char* key, bool value);
    virtual void setIntegerForKey(const char* key, int value);
    virtual void setFloatForKey(const char* key, float value);
    virtual void setDoubleForKey(const char* key, double value);
    virtual void setStringForKey(const char* key, const std::string& value);
    virtual void setDataForKey(const char* key, const Data& value);
    // Writes the store out now; setters leave that to the next flush or exit.
    virtual void flush();
    // Removes the key from the store and from the legacy file, so an older
    // value cannot come back, then flushes.
    virtual void deleteValueForKey(const char* key);
    virtual ~UserDefault();

private:
    UserDefault();

    // The legacy entry's text for the key; false when there is none. Found
    // entries with no text are removed on the spot (and reported as none).
    bool takeLegacyText(const char* key, std::string& text);
    // The typed getters' one walk: a legacy entry is converted by fromLegacy,
    // moved into the store by set and flushed; else the store's entry of
    // the key, a string through fromString and a number through fromNumber;
    // else defaultValue.
    template <typename T, typename Set, typename FromLegacy, typename FromString, typename FromNumber>
    T readValue(const char* key, const T& defaultValue, Set set, FromLegacy fromLegacy, FromString fromString,
                FromNumber fromNumber);
    void removeLegacyEntry(const char* key);

    std::unique_ptr<PreferenceStore> _store;
    // Set once the legacy file failed to parse: it is not read again.
    bool _legacyUnreadable = false;
    // Keys whose legacy entry the store answers for while it writes no file:
    // the legacy file keeps them (the store would not), but they are not
    // read from it again.
    std::set<std::string> _legacyLeftInPlace;
};

} // namespace e2d
