/*
 * Loads a JSON manifest of versioned assets, compares it with another one and tracks the download
 * state of its assets. Text passes limits on size, nesting and NUL bytes before it is parsed; the
 * members are then checked and copied into fields, which comparing, diffing and collecting
 * downloads read. The parsed document is kept beside the fields because saving writes the
 * document, so a state change has to reach both. An unsafe asset path or search path rejects the
 * whole manifest.
 */
#include "network/Manifest.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

namespace e2d {
namespace extension {

// 16777216 bytes, shared by all manifests; it bounds both the file before reading and the text
// before parsing.
int64_t Manifest::s_fileSizeLimit = 16 * 1024 * 1024;

namespace {

// The returned pointer belongs to the JSON value, so callers copy it at once. Null covers a
// missing member as well as one of another type.
const char* manifestString(const rapidjson::Value& object, const char* key)
{
    if (!object.IsObject())
        return nullptr;
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString())
        return nullptr;
    return it->value.GetString();
}

// Takes the stored length, so an escaped NUL inside the string does not cut it short. The value
// must already be known to be a string; member names always are.
std::string manifestText(const rapidjson::Value& value)
{
    return std::string(value.GetString(), value.GetStringLength());
}

// The object test comes first because FindMember may only be called on an object.
const rapidjson::Value* manifestMember(const rapidjson::Value& object, const char* key)
{
    if (!object.IsObject())
        return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// An empty path stays empty: appended to the manifest root it then means the root itself, without
// a doubled slash.
std::string manifestWithSlash(const std::string& path)
{
    if (!path.empty() && path.back() != '/')
        return path + "/";
    return path;
}

// Reads a version the way "%d.%d.%d.%d" would: the count of numbers read,
// 0 when text stands where the first number should be, -1 when the text
// holds nothing but blanks.
int manifestScanVersion(const std::string& text, int fields[4])
{
    size_t at = 0;
    int count = 0;
    while (count < 4) {
        // Blanks are skipped before a number but not after it: "1. 2" gives 1 and 2, while "1 .2"
        // stops after the 1.
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        if (at == text.size())
            return count == 0 ? -1 : count;
        size_t digits = at;
        bool negative = false;
        if (text[digits] == '+' || text[digits] == '-')
            negative = text[digits++] == '-';
        // Text after a dot ends the scan with what was read: "1.2.x" returns 2, and the remaining
        // fields keep the caller's values.
        if (digits == text.size() || !std::isdigit(static_cast<unsigned char>(text[digits])))
            return count;
        long long value = 0;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
            // Digits past the int range are consumed but no longer added, so the long long cannot
            // overflow however long the number is.
            if (value <= INT_MAX)
                value = value * 10 + (text[digits] - '0');
            ++digits;
        }
        // Clamps to the int range: "99999999999" becomes 2147483647. The negative side needs one
        // more, so that negating it gives -2147483648.
        if (value > INT_MAX)
            value = negative ? static_cast<long long>(INT_MAX) + 1 : INT_MAX;
        fields[count++] = static_cast<int>(negative ? -value : value);
        at = digits;
        if (count == 4 || at == text.size() || text[at] != '.')
            return count;
        ++at;
    }
    return count;
}

// Deepest nesting of arrays and objects in JSON text (strings skipped), so
// that a hostile file cannot drive the recursive reader and writer deep.
int manifestNestingDepth(const std::string& text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string. Brackets inside strings
            // do not count: {"a":"[["} has depth 1.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // Only the depth is measured here; whether the brackets match is left to the parser.
            --depth;
        }
    }
    return deepest;
}

// Exactly 32 levels pass, 33 are refused.
const int kManifestDepthLimit = 32;

} // namespace

Manifest::Manifest(const std::string& manifestUrl) : _fileUtils(FileUtils::getInstance())
{
    if (!manifestUrl.empty())
        parseFile(manifestUrl);
}

Manifest::~Manifest() = default;

// Two flags, because setVersion and loadVersion fill only the version fields, while loadManifest
// adds assets and search paths. These last two are emptied only after a completed load.
void Manifest::clear()
{
    if (_versionLoaded || _loaded) {
        _groups.clear();
        _groupVersions.clear();
        _remoteManifestUrl.clear();
        _remoteVersionUrl.clear();
        _version.clear();
        _engineVersion.clear();
        _versionLoaded = false;
    }
    if (_loaded) {
        _assets.clear();
        _searchPaths.clear();
        _loaded = false;
    }
}

// Clearing comes first, so a missing, oversized or empty file leaves no old assets behind. The
// size is checked before reading to keep an oversized file out of memory.
void Manifest::parseFile(const std::string& manifestUrl)
{
    clear();
    if (!_fileUtils || !_fileUtils->isFileExist(manifestUrl))
        return;
    const int64_t size = _fileUtils->getFileSize(manifestUrl);
    if (size > s_fileSizeLimit) {
        log("refusing manifest '%s': %lld bytes, more than the limit of %lld", manifestUrl.c_str(),
            static_cast<long long>(size), static_cast<long long>(s_fileSizeLimit));
        return;
    }
    const std::string text = _fileUtils->getStringFromFile(manifestUrl);
    if (text.empty())
        return;
    parseText(text, manifestUrl);
}

bool Manifest::parseText(const std::string& text, const std::string& manifestUrl)
{
    clear();
    if (static_cast<int64_t>(text.size()) > s_fileSizeLimit)
        return false;
    if (manifestNestingDepth(text) > kManifestDepthLimit) {
        log("refusing manifest '%s': nested deeper than %d levels", manifestUrl.c_str(), kManifestDepthLimit);
        return false;
    }
    // Raw NUL bytes are never JSON; the terminated form of the parser also
    // refuses a byte-order mark, which the counted form would skip.
    if (text.find('\0') != std::string::npos) {
        log("refusing manifest '%s': it holds a NUL byte", manifestUrl.c_str());
        return false;
    }
    _json.Parse(text.c_str());
    if (_json.HasParseError() || !_json.IsObject()) {
        log("manifest '%s' is not a JSON object (error %d at offset %zu)", manifestUrl.c_str(),
            static_cast<int>(_json.GetParseError()), _json.GetErrorOffset());
        // Replaces the failed parse with an empty object, so that state updates and saving still
        // find a valid document.
        _json.SetObject();
        return false;
    }
    // "a/b/project.manifest" gives the root "a/b/", with the slash kept because paths are appended
    // directly. A name without a slash leaves the root as it was.
    const size_t slash = manifestUrl.find_last_of("/\\");
    if (slash != std::string::npos)
        _manifestRoot = manifestUrl.substr(0, slash + 1);
    if (!loadManifest(_json)) {
        // loadManifest failed before setting _loaded, so clear() resets the version fields but
        // skips assets and search paths; entries accepted before the bad one must be emptied here.
        clear();
        _assets.clear();
        _searchPaths.clear();
        _json.SetObject();
        return false;
    }
    return true;
}

// Changes the field alone; the document that saveToFile writes keeps its own version. Setting the
// flag lets the next clear() wipe the value.
void Manifest::setVersion(const std::string& version)
{
    _version = version;
    _versionLoaded = true;
}

// A member that is missing or of the wrong type is skipped, and its field keeps its value.
void Manifest::loadVersion(const rapidjson::Document& json)
{
    if (const char* url = manifestString(json, "remoteManifestUrl"))
        _remoteManifestUrl = url;
    if (const char* url = manifestString(json, "remoteVersionUrl"))
        _remoteVersionUrl = url;
    if (const rapidjson::Value* version = manifestMember(json, "version"))
        if (version->IsString())
            _version = manifestText(*version);
    if (const rapidjson::Value* groups = manifestMember(json, "groupVersions")) {
        if (groups->IsObject()) {
            for (auto it = groups->MemberBegin(); it != groups->MemberEnd(); ++it) {
                const std::string name = manifestText(it->name);
                // _groups keeps the document's order, which versionEquals compares position by
                // position. A group whose version is not a string gets "0"; for a repeated name
                // the map keeps the first version.
                _groups.push_back(name);
                _groupVersions.emplace(name, it->value.IsString() ? manifestText(it->value) : std::string("0"));
            }
        }
    }
    if (const char* engine = manifestString(json, "engineVersion"))
        _engineVersion = engine;
    _versionLoaded = true;
}

bool Manifest::loadManifest(const rapidjson::Document& json)
{
    loadVersion(json);
    if (const rapidjson::Value* url = manifestMember(json, "packageUrl"))
        if (url->IsString())
            _packageUrl = manifestWithSlash(manifestText(*url));
    if (const rapidjson::Value* assets = manifestMember(json, "assets")) {
        if (assets->IsObject()) {
            for (auto it = assets->MemberBegin(); it != assets->MemberEnd(); ++it) {
                const std::string id = manifestText(it->name);
                // FindMember also returns the first match, so setAssetDownloadState later edits
                // the same entry in the document.
                if (_assets.count(id))
                    continue; // the first entry of an id wins
                Asset asset = parseAsset(id, it->value);
                // Checked while loading because collectResumeUnits appends this path to the
                // storage root.
                if (!isSafeRelativeName(asset.path)) {
                    log("refusing manifest: asset '%s' has an unsafe path", id.c_str());
                    return false;
                }
                _assets.emplace(id, std::move(asset));
            }
        }
    }
    if (const rapidjson::Value* paths = manifestMember(json, "searchPaths")) {
        if (paths->IsArray()) {
            for (const rapidjson::Value& entry : paths->GetArray()) {
                if (!entry.IsString())
                    continue;
                const std::string path = manifestText(entry);
                // An empty entry is let through and stands for the manifest root itself.
                if (!path.empty() && !isSafeRelativeName(path)) {
                    log("refusing manifest: search path '%s' leaves the manifest's folder", path.c_str());
                    return false;
                }
                _searchPaths.push_back(path);
            }
        }
    }
    // Set last, so the flag is only raised once all entries have passed.
    _loaded = true;
    return true;
}

Manifest::Asset Manifest::parseAsset(const std::string&, const rapidjson::Value& json) const
{
    Asset asset;
    // The starting state depends on whether an update is running; a "downloadState" stored in the
    // JSON overrides it below, which is how saved progress survives a reload.
    asset.downloadState = _updating ? PENDING : UNTRACKED;
    if (!json.IsObject())
        return asset;
    if (const rapidjson::Value* md5 = manifestMember(json, "md5"))
        if (md5->IsString())
            asset.md5 = manifestText(*md5);
    if (const rapidjson::Value* path = manifestMember(json, "path"))
        if (path->IsString())
            asset.path = manifestText(*path);
    if (const rapidjson::Value* compressed = manifestMember(json, "compressed"))
        if (compressed->IsBool())
            asset.compressed = compressed->GetBool();
    if (const rapidjson::Value* size = manifestMember(json, "size"))
        if (size->IsInt())
            asset.size = static_cast<float>(size->GetInt());
    if (const rapidjson::Value* state = manifestMember(json, "downloadState"))
        if (state->IsInt())
            asset.downloadState = state->GetInt();
    if (const rapidjson::Value* restart = manifestMember(json, "restart"))
        if (restart->IsBool())
            asset.restart = restart->GetBool();
    return asset;
}

// Compares text, not numbers: "1.0" and "1.0.0" differ. The groups must also come in the same
// order, so a, b against b, a is unequal.
bool Manifest::versionEquals(const Manifest* other) const
{
    if (!other || _version != other->_version || _groups.size() != other->_groups.size())
        return false;
    for (size_t i = 0; i < _groups.size(); ++i) {
        if (_groups[i] != other->_groups[i])
            return false;
        auto mine = _groupVersions.find(_groups[i]);
        auto theirs = other->_groupVersions.find(other->_groups[i]);
        const std::string a = mine == _groupVersions.end() ? std::string() : mine->second;
        const std::string b = theirs == other->_groupVersions.end() ? std::string() : theirs->second;
        if (a != b)
            return false;
    }
    return true;
}

// Equal versions also return true, as does a null other. A given handle replaces the built-in
// comparison entirely, and its result counts as true from 0 upwards.
bool Manifest::versionGreater(const Manifest* other,
                              const std::function<int(const std::string&, const std::string&)>& handle) const
{
    if (!other)
        return true;
    if (handle)
        return handle(_version, other->_version) >= 0;
    int mine[4] = {0, 0, 0, 0};
    int theirs[4] = {0, 0, 0, 0};
    const int readMine = manifestScanVersion(_version, mine);
    const int readTheirs = manifestScanVersion(other->_version, theirs);
    // If either version starts with text, both are compared as plain strings, where "v10" sorts
    // below "v9". A blank version scans as -1 and so counts as 0.0.0.0.
    if (readMine == 0 || readTheirs == 0)
        return std::strcmp(_version.c_str(), other->_version.c_str()) >= 0;
    for (int i = 0; i < 4; ++i) {
        if (mine[i] != theirs[i])
            return mine[i] > theirs[i];
    }
    return true;
}

// Describes the way from this manifest to the other. With a and b here, and a changed b and c
// there, a is DELETED, b MODIFIED and c ADDED. Only the md5 decides on a change, so a new path or
// size alone is not reported. Modified and added entries carry the other's asset, deleted ones
// this manifest's. A null other gives an empty result, just like equal assets.
std::unordered_map<std::string, Manifest::AssetDiff> Manifest::diffAssets(const Manifest* other) const
{
    std::unordered_map<std::string, AssetDiff> diff;
    if (!other)
        return diff;
    const auto& theirs = other->getAssets();
    for (const auto& entry : _assets) {
        auto found = theirs.find(entry.first);
        if (found == theirs.end())
            diff.emplace(entry.first, AssetDiff{entry.second, DELETED});
        else if (found->second.md5 != entry.second.md5)
            diff.emplace(entry.first, AssetDiff{found->second, MODIFIED});
    }
    for (const auto& entry : theirs) {
        if (!_assets.count(entry.first))
            diff.emplace(entry.first, AssetDiff{entry.second, ADDED});
    }
    return diff;
}

// Gathers the assets that are tracked but not yet downloaded. Both prefixes are joined without a
// separator, so they must bring their own slash: "pkg/" and "img/a.png" give "pkg/img/a.png". A
// unit already in the map under the same id is kept.
void Manifest::collectResumeUnits(DownloadUnits* units, const std::string& packageUrl,
                                  const std::string& storageRoot) const
{
    if (!units)
        return;
    for (const auto& entry : _assets) {
        const Asset& asset = entry.second;
        if (asset.downloadState == DOWNLOADED || asset.downloadState == UNTRACKED)
            continue;
        DownloadUnit unit;
        unit.url = packageUrl + asset.path;
        unit.storagePath = storageRoot + asset.path;
        unit.assetId = entry.first;
        unit.size = asset.size;
        units->emplace(entry.first, std::move(unit));
    }
}

// Updates the field first, then the document so that saveToFile stores the progress. An unknown
// key changes nothing; an asset without an object in the document changes only in memory.
void Manifest::setAssetDownloadState(const std::string& key, DownloadState state)
{
    auto it = _assets.find(key);
    if (it == _assets.end())
        return;
    it->second.downloadState = state;

    if (!_json.IsObject())
        return;
    auto assets = _json.FindMember("assets");
    if (assets == _json.MemberEnd() || !assets->value.IsObject())
        return;
    auto entry = assets->value.FindMember(rapidjson::StringRef(key.data(), key.size()));
    if (entry == assets->value.MemberEnd() || !entry->value.IsObject())
        return;
    auto field = entry->value.FindMember("downloadState");
    if (field != entry->value.MemberEnd() && field->value.IsInt())
        field->value.SetInt(state);
    else
        entry->value.AddMember("downloadState", rapidjson::Value(static_cast<int>(state)), _json.GetAllocator());
}

// Serializes the document rather than the fields, so members this class does not read are written
// back too.
bool Manifest::saveToFile(const std::string& filepath)
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    _json.Accept(writer);
    if (!_fileUtils || !_fileUtils->writeStringToFile(std::string(buffer.GetString(), buffer.GetSize()), filepath)) {
        log("cannot save the manifest to '%s'", filepath.c_str());
        return false;
    }
    return true;
}

// The root comes first, then the entries from last to first: root "r/" with a, b gives "r/",
// "r/b/", "r/a/".
std::vector<std::string> Manifest::getSearchPaths() const
{
    std::vector<std::string> paths;
    paths.push_back(_manifestRoot);
    for (auto it = _searchPaths.rbegin(); it != _searchPaths.rend(); ++it)
        paths.push_back(_manifestRoot + manifestWithSlash(*it));
    return paths;
}

void Manifest::prependSearchPaths()
{
    if (!_fileUtils)
        return;
    std::vector<std::string> paths = _fileUtils->getSearchPaths();
    bool changed = false;
    // A root already listed keeps its place.
    if (std::find(paths.begin(), paths.end(), _manifestRoot) == paths.end()) {
        paths.insert(paths.begin(), _manifestRoot);
        changed = true;
    }
    // Inserting at the front in reverse restores the manifest's order: a, b with root "r/" ends as
    // "r/a/", "r/b/", "r/", then the older paths, if the root was new.
    for (auto it = _searchPaths.rbegin(); it != _searchPaths.rend(); ++it) {
        paths.insert(paths.begin(), _manifestRoot + manifestWithSlash(*it));
        changed = true;
    }
    // Nothing is set when the root was already listed and the manifest has no search paths.
    if (changed)
        _fileUtils->setSearchPaths(paths);
}

} // namespace extension
} // namespace e2d
