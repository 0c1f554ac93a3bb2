/*
 * Reads a text format of nested namespaces with properties and variables into a tree, and answers
 * typed lookups on it. Text passes through the Reader, which builds the tree, and then the
 * Resolver, which merges inherited namespaces in place; both add to one entry counter, so the size
 * limit covers the final tree. A refusal in either step discards the whole tree. Values stay text
 * until a getter parses them, and variable references are looked up through the parent links.
 */
#include "renderer/Properties.h"

#include "base/Data.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

namespace e2d {

namespace {

// A longer line is cut here and its remainder is read as a line of its own.
constexpr size_t kPropsMaxLine = 2047;
// Longer names are cut. Definitions in a file and references to them are cut alike, so they still
// match.
constexpr size_t kPropsMaxVariableName = 255;

// Compares the characters directly, so the result does not depend on the locale and bytes of UTF-8
// text are not taken for blanks.
bool propsIsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string propsTrim(const std::string& text)
{
    size_t b = 0;
    size_t e = text.size();
    while (b < e && propsIsBlank(text[b]))
        ++b;
    while (e > b && propsIsBlank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

std::string propsTrimRight(const std::string& text)
{
    size_t e = text.size();
    while (e > 0 && propsIsBlank(text[e - 1]))
        --e;
    return text.substr(0, e);
}

bool propsStartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool propsEndsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// "${name}": a reference to a variable.
bool propsIsVariableRef(const char* text)
{
    if (!text)
        return false;
    const size_t n = std::strlen(text);
    // Four characters is the shortest reference, with a one-letter name; "${}" is plain text.
    return n >= 4 && text[0] == '$' && text[1] == '{' && text[n - 1] == '}';
}

// The text must already have passed propsIsVariableRef, or n - 3 could wrap around. For "${name}"
// n is 7, so 4 characters are taken from position 2.
std::string propsVariableName(const char* ref)
{
    const size_t n = std::strlen(ref);
    return std::string(ref + 2, std::min(n - 3, kPropsMaxVariableName));
}

// Splits a line the way the C tokenizer does: leading delimiters are
// skipped, a token runs to the next delimiter, which is consumed.
class PropsTokenizer {
public:
    // Only a reference is kept, so the text must outlive the tokenizer.
    explicit PropsTokenizer(const std::string& text) : _text(text) {}

    // The delimiters may change from call to call, which lets the header parser split first at
    // blanks and then at ':' and '{'. The token is left untouched when false is returned.
    bool next(const char* delims, std::string* token)
    {
        if (_done)
            return false;
        while (_pos < _text.size() && isDelim(_text[_pos], delims))
            ++_pos;
        if (_pos >= _text.size()) {
            _done = true;
            return false;
        }
        const size_t begin = _pos;
        while (_pos < _text.size() && !isDelim(_text[_pos], delims))
            ++_pos;
        *token = _text.substr(begin, _pos - begin);
        if (_pos < _text.size())
            ++_pos;
        else
            _done = true;
        return true;
    }

private:
    // strchr also finds the terminating zero of delims, so a zero character is ruled out first.
    static bool isDelim(char c, const char* delims) { return c != '\0' && std::strchr(delims, c) != nullptr; }

    const std::string& _text;
    size_t _pos = 0;
    bool _done = false;
};

} // namespace

// ------------------------------------------------------------------ reading

struct Properties::Reader {
    const char* data = nullptr;
    int64_t size = 0;
    int64_t pos = 0;
    std::string name;
    // Points to the counter of createFromText, which the Resolver goes on using.
    size_t* entries = nullptr;
    // Once set, every level of read stops, and createFromText drops the tree.
    bool refused = false;

    // Called before an entry is added, so the tree does not grow past the limit while being read.
    bool count()
    {
        if (++*entries > kMaxEntries) {
            refuse("more than 20000 namespaces and properties");
            return false;
        }
        return true;
    }

    void refuse(const char* reason)
    {
        // Only the first reason is logged, as the refusal unwinds through several levels.
        if (!refused)
            log("Properties: \"%s\" refused: %s", name.c_str(), reason);
        refused = true;
    }

    void skipBlanks()
    {
        while (pos < size && propsIsBlank(data[pos]))
            ++pos;
    }

    // The line is left without its line feed; the next skipBlanks eats it.
    int64_t readLine(std::string* line)
    {
        // The start is returned so that read can move back into the line when a namespace opens
        // and closes on it.
        const int64_t start = pos;
        while (pos < size && data[pos] != '\n' && static_cast<size_t>(pos - start) < kPropsMaxLine)
            ++pos;
        line->assign(data + start, static_cast<size_t>(pos - start));
        return start;
    }

    // The new namespace is owned by ns and has ns as parent, the link variable lookup climbs. The
    // depth check also bounds the recursion of read.
    Properties* beginNested(Properties* ns, int depth, const std::string& word, const std::string& id,
                            const std::string& parentId)
    {
        if (depth + 1 > kMaxDepth) {
            refuse("namespaces nested deeper than 64");
            return nullptr;
        }
        if (!count())
            return nullptr;
        ns->_namespaces.emplace_back(new Properties(word, id, parentId, ns));
        return ns->_namespaces.back().get();
    }

    void read(Properties* ns, int depth);
};

// Reads lines into ns until its closing brace, the end of the text or a refusal. A nested
// namespace is read by a recursive call that shares pos, so the caller goes on where the nested
// one stopped.
void Properties::Reader::read(Properties* ns, int depth)
{
    bool inComment = false;
    std::string line;
    while (!refused) {
        skipBlanks();
        if (pos >= size)
            return;
        const int64_t lineStart = readLine(&line);

        if (inComment) {
            // The end mark counts only at the start or end of a line, and the whole line is
            // dropped with it.
            if (propsStartsWith(line, "*/") || propsEndsWith(propsTrimRight(line), "*/"))
                inComment = false;
            continue;
        }
        if (propsStartsWith(line, "/*")) {
            inComment = true;
            continue;
        }
        if (propsStartsWith(line, "//"))
            continue;

        // An '=' anywhere makes the line a property, before braces are considered. Leading '=' are
        // skipped and the next one splits: "a = b = c" gives the name "a" and the value "b = c".
        if (line.find('=') != std::string::npos) {
            const size_t nameBegin = line.find_first_not_of('=');
            const size_t nameEnd = nameBegin == std::string::npos ? std::string::npos : line.find('=', nameBegin);
            if (nameEnd == std::string::npos || nameEnd + 1 >= line.size()) {
                log("Properties: \"%s\": property line without a value ends namespace \"%s\"", name.c_str(),
                    ns->_namespace.c_str());
                // This ends the namespace without refusing the file; the enclosing namespace reads
                // the lines that follow.
                return;
            }
            const std::string key = propsTrim(line.substr(nameBegin, nameEnd - nameBegin));
            const std::string value = propsTrim(line.substr(nameEnd + 1));
            if (!count())
                return;
            // A line such as "${w} = 10" defines a variable and adds no property, though it still
            // counts as an entry.
            if (propsIsVariableRef(key.c_str()))
                ns->setVariable(propsVariableName(key.c_str()).c_str(), value.c_str());
            else
                ns->_properties.push_back({key, value});
            continue;
        }

        // A header has the form "word id : parentId {". For "pass b : a {" the tokens are "pass",
        // "b " and " a ", trimmed below to "pass", "b" and "a".
        const std::string text = propsTrimRight(line);
        PropsTokenizer words(text);
        std::string word;
        std::string id;
        std::string parentId;
        if (!words.next(" \t\n{", &word))
            return;
        if (words.next(":{", &id) && text.find(':') != std::string::npos)
            words.next("{", &parentId);
        word = propsTrim(word);
        id = propsTrim(id);
        parentId = propsTrim(parentId);
        // A closing brace ends this namespace, and the rest of its line is ignored.
        if (word.empty() || word[0] == '}')
            return;

        if (text.find('{') != std::string::npos) {
            // "word {}" on one line: let the nested namespace read the '}' as
            // its own end, then step past it.
            const size_t close = text.find('}');
            const bool closesHere = close != std::string::npos && close == text.size() - 1;
            if (closesHere)
                pos = lineStart + static_cast<int64_t>(close);
            Properties* nested = beginNested(ns, depth, word, id, parentId);
            if (!nested)
                return;
            read(nested, depth + 1);
            if (closesHere) {
                // The nested read consumed the line through its brace, so pos is at the line feed,
                // which is stepped over; at the end of the text there is none.
                if (pos + 1 > size)
                    return;
                ++pos;
            }
        } else {
            skipBlanks();
            // The brace may stand on a later line. Reading resumes right after it, so text behind
            // the brace becomes the first line of the nested namespace.
            if (pos < size && data[pos] == '{') {
                ++pos;
                Properties* nested = beginNested(ns, depth, word, id, parentId);
                if (!nested)
                    return;
                read(nested, depth + 1);
            } else {
                if (!count())
                    return;
                // Without a brace the line is a property written with a blank instead of '=':
                // "visible true" gives "visible" the value "true".
                ns->_properties.push_back({word, id});
            }
        }
    }
}

// -------------------------------------------------------------- inheritance

struct Properties::Resolver {
    std::string name;
    size_t* entries = nullptr;
    bool refused = false;
    // The namespaces whose parents are being resolved right now, innermost last; meeting one of
    // them again means a cycle.
    std::vector<const Properties*> active;
    // Pairs of search scope and namespace already handled, so no pair is merged twice. Both lists
    // compare addresses, and the graveyard also keeps those from being reused by new namespaces.
    std::set<std::pair<const Properties*, const Properties*>> done;
    // Namespaces replaced during resolution stay alive until it ends: callers
    // up the recursion may still hold them.
    std::vector<std::unique_ptr<Properties>> graveyard;

    void refuse(const char* reason)
    {
        if (!refused)
            log("Properties: \"%s\" refused: %s", name.c_str(), reason);
        refused = true;
    }

    bool charge(size_t n)
    {
        *entries += n;
        if (*entries > kMaxEntries) {
            refuse("inheritance grows it past 20000 namespaces and properties");
            return false;
        }
        return true;
    }

    // With an id, handles the first namespace of that id at any depth below on; with null, handles
    // each direct child.
    void resolve(Properties* on, const std::string* onlyId);
    void handle(Properties* on, Properties* derived);
    std::unique_ptr<Properties> resolvedCopy(const Properties* source, Properties* parent);
    void merge(Properties* target, const Properties* overrides);
};

void Properties::Resolver::resolve(Properties* on, const std::string* onlyId)
{
    if (refused)
        return;
    if (onlyId) {
        if (Properties* derived = on->getNamespace(onlyId->c_str(), false, true))
            handle(on, derived);
        return;
    }
    // The size is read anew each round because handling a namespace can rebuild lists in the tree.
    for (size_t i = 0; i < on->_namespaces.size() && !refused; ++i)
        handle(on, on->_namespaces[i].get());
}

// Values are resolved against the original namespaces while they are still
// in place, so a variable reference in an override sees the variables it
// would have seen where it was written.
std::unique_ptr<Properties> Properties::Resolver::resolvedCopy(const Properties* source, Properties* parent)
{
    if (!charge(1 + source->_properties.size()))
        return nullptr;
    std::unique_ptr<Properties> copy(new Properties(source->_namespace, source->_id, source->_parentId, parent));
    copy->_dirPath = source->_dirPath;
    for (const auto& p : source->_properties) {
        // A reference is replaced by its value: with w set to 10, "${w}" is copied as "10". An
        // unknown variable becomes empty text.
        const char* value = source->getString(p.name.c_str(), "");
        copy->_properties.push_back({p.name, value});
    }
    for (const auto& nested : source->_namespaces) {
        auto nestedCopy = resolvedCopy(nested.get(), copy.get());
        if (!nestedCopy)
            return nullptr;
        copy->_namespaces.push_back(std::move(nestedCopy));
    }
    return copy;
}

// Lays overrides over target: properties of the same name are replaced and others appended. A
// nested namespace is merged into those with the same word and id, or copied in when there is
// none.
void Properties::Resolver::merge(Properties* target, const Properties* overrides)
{
    for (const auto& p : overrides->_properties)
        target->setString(p.name.c_str(), p.value.c_str());
    for (const auto& nested : overrides->_namespaces) {
        bool matched = false;
        // The search does not stop at the first match, so duplicates in the target all receive the
        // overrides. Appending waits until this loop is over, since it could move the list.
        for (auto& existing : target->_namespaces) {
            if (existing->_namespace == nested->_namespace && existing->_id == nested->_id) {
                merge(existing.get(), nested.get());
                matched = true;
            }
        }
        if (!matched) {
            auto copy = nested->cloneTree(target, entries);
            if (!copy) {
                refuse("inheritance grows it past 20000 namespaces and properties");
                return;
            }
            target->_namespaces.push_back(std::move(copy));
        }
    }
}

// Makes derived a copy of its parent with its own content laid on top, then does the same for the
// namespaces inside it. Parent {a=1, b=2} and derived {b=3, c=4} give a=1, b=3, c=4.
void Properties::Resolver::handle(Properties* on, Properties* derived)
{
    if (refused || !done.insert({on, derived}).second)
        return;
    if (!derived->_parentId.empty()) {
        // The parent is sought by id only inside on, at any depth. If it is not found, derived
        // keeps its own content.
        Properties* parent = on->getNamespace(derived->_parentId.c_str(), false, true);
        bool cycle = parent && (parent == derived || std::find(active.begin(), active.end(), parent) != active.end() ||
                                std::find(active.begin(), active.end(), derived) != active.end());
        // A parent that encloses derived would be copied into itself, and one inside derived would
        // be taken away by the rebuild, so both count as cycles.
        for (const Properties* p = derived->_parent; parent && !cycle && p; p = p->_parent)
            cycle = p == parent;
        for (const Properties* p = parent ? parent->_parent : nullptr; !cycle && p; p = p->_parent)
            cycle = p == derived;
        if (cycle) {
            // With "a : b" and "b : a", handling a first resolves b, whose parent a is active; b
            // then keeps its own content and a still inherits from b.
            log("Properties: \"%s\": \"%s %s\" inherits from \"%s\" in a cycle; that inheritance is skipped",
                name.c_str(), derived->_namespace.c_str(), derived->_id.c_str(), derived->_parentId.c_str());
        } else if (parent) {
            if (active.size() >= static_cast<size_t>(kMaxInheritanceChain)) {
                refuse("inheritance chain longer than 64");
                return;
            }
            active.push_back(derived);
            const std::string parentId = parent->_id;
            // The parent has to be complete before it is copied, so that derived also receives
            // what the parent inherits.
            resolve(on, &parentId);
            active.pop_back();
            if (refused)
                return;

            // This copy must be taken before derived's own content is replaced below.
            std::unique_ptr<Properties> overrides = resolvedCopy(derived, derived->_parent);
            if (!overrides)
                return;
            for (auto& nested : derived->_namespaces)
                graveyard.push_back(std::move(nested));
            derived->_namespaces.clear();
            if (!charge(parent->_properties.size()))
                return;
            derived->_properties = parent->_properties;
            std::vector<std::unique_ptr<Properties>> copies;
            for (const auto& nested : parent->_namespaces) {
                auto copy = nested->cloneTree(derived, entries);
                if (!copy) {
                    refuse("inheritance grows it past 20000 namespaces and properties");
                    return;
                }
                copies.push_back(std::move(copy));
            }
            derived->_namespaces = std::move(copies);
            // The iteration positions belonged to the replaced lists.
            derived->rewind();
            merge(derived, overrides.get());
            if (refused)
                return;
        }
    }
    // Reached without a parent as well, and after a merge it covers inherited namespaces too, with
    // derived as the new search scope.
    resolve(derived, nullptr);
}

// ------------------------------------------------------------------ objects

Properties::Properties(std::string ns, std::string id, std::string parentId, Properties* parent)
    : _namespace(std::move(ns)), _id(std::move(id)), _parentId(std::move(parentId)), _parent(parent)
{
}

Properties::~Properties() = default;

// Copies the namespace and everything below it under the given parent. A null budget means no
// limit; otherwise the count is added before copying, and null is returned once it passes the
// limit, with the partial copy freed.
std::unique_ptr<Properties> Properties::cloneTree(Properties* parent, size_t* budget) const
{
    if (budget) {
        *budget += 1 + _properties.size();
        if (*budget > kMaxEntries)
            return nullptr;
    }
    std::unique_ptr<Properties> copy(new Properties(_namespace, _id, _parentId, parent));
    copy->_properties = _properties;
    copy->_dirPath = _dirPath;
    for (const auto& nested : _namespaces) {
        auto nestedCopy = nested->cloneTree(copy.get(), budget);
        if (!nestedCopy)
            return nullptr;
        copy->_namespaces.push_back(std::move(nestedCopy));
    }
    return copy;
}

// The caller owns the result. Null or empty input gives an empty root, while refused input gives
// null.
Properties* Properties::createFromText(const char* bytes, size_t size, const std::string& name)
{
    if (size > kMaxFileBytes) {
        log("Properties: \"%s\" refused: %zu bytes, more than %zu", name.c_str(), size,
            static_cast<size_t>(kMaxFileBytes));
        return nullptr;
    }
    // Names and values are handed out as C strings: a NUL inside one would
    // give a name that finds nothing.
    if (size > 0 && bytes && std::memchr(bytes, 0, size)) {
        log("Properties: \"%s\" refused: it holds a NUL byte", name.c_str());
        return nullptr;
    }
    std::unique_ptr<Properties> root(new Properties());
    size_t entries = 0;
    Reader reader;
    reader.data = bytes;
    reader.size = static_cast<int64_t>(size);
    reader.name = name;
    reader.entries = &entries;
    if (bytes && size > 0)
        reader.read(root.get(), 0);
    if (reader.refused)
        return nullptr;

    Resolver resolver;
    resolver.name = name;
    resolver.entries = &entries;
    // Inheritance waits until the whole text is read, so a parent may be written after the
    // namespaces that inherit from it.
    resolver.resolve(root.get(), nullptr);
    if (resolver.refused)
        return nullptr;
    root->rewind();
    return root.release();
}

// The url may name a namespace after '#': "box.material#box/first" loads "box.material" and goes
// down through the ids "box" and "first". The caller owns the result.
Properties* Properties::createNonRefCounted(const std::string& url)
{
    if (url.empty()) {
        log("Properties: empty url refused");
        return nullptr;
    }
    std::string path = url;
    std::vector<std::string> namespacePath;
    const size_t hash = url.rfind('#');
    if (hash != std::string::npos) {
        path = url.substr(0, hash);
        const std::string rest = url.substr(hash + 1);
        size_t start = 0;
        // For "box/first" the first round takes "box" and moves start to 4; the second finds no
        // slash, takes the rest and ends.
        for (;;) {
            const size_t slash = rest.find('/', start);
            namespacePath.push_back(rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
    }

    // A file past the bound is refused by its size, before it is read. One
    // that is not there reads as empty.
    Data data;
    ResizableBufferAdapter<Data> buffer(&data);
    std::string why;
    const FileUtils::Status status =
        FileUtils::getInstance()->loadFileInto(path, buffer, static_cast<int64_t>(kMaxFileBytes), &why);
    if (status == FileUtils::Status::CannotOpen || status == FileUtils::Status::CannotRead) {
        log("Properties: \"%s\" refused: %s", path.c_str(), why.c_str());
        return nullptr;
    }
    std::unique_ptr<Properties> root(createFromText(reinterpret_cast<const char*>(data.getBytes()),
                                                    data.isNull() ? 0 : static_cast<size_t>(data.getSize()), path));
    if (!root)
        return nullptr;

    Properties* found = root.get();
    for (size_t level = 0; level < namespacePath.size(); ++level) {
        Properties* match = nullptr;
        // Only direct children are compared at each level, and the first with the id is taken.
        for (auto& nested : found->_namespaces) {
            if (nested->_id == namespacePath[level]) {
                match = nested.get();
                break;
            }
        }
        if (!match) {
            log("Properties: \"%s\" has no namespace \"%s\"", path.c_str(), url.substr(hash + 1).c_str());
            return nullptr;
        }
        found = match;
    }

    std::unique_ptr<Properties> result;
    // A namespace below the root is owned by the tree that is freed on return, so it is copied out
    // as a root of its own.
    if (found == root.get())
        result = std::move(root);
    else
        result = found->cloneTree(nullptr, nullptr);
    result->_dirPath.clear();
    result->rewind();
    return result.release();
}

// ---------------------------------------------------------------- iteration

const char* Properties::getNextProperty()
{
    // kAtEnd stands both before the first and after the last entry. With two properties the calls
    // give the first, the second, null, and then the first again.
    _propertyIt = _propertyIt == kAtEnd ? 0 : _propertyIt + 1;
    if (_propertyIt >= _properties.size()) {
        _propertyIt = kAtEnd;
        return nullptr;
    }
    return _properties[_propertyIt].name.c_str();
}

Properties* Properties::getNextNamespace()
{
    // Keeps a position separate from that of the properties, so the two loops can be nested.
    _namespaceIt = _namespaceIt == kAtEnd ? 0 : _namespaceIt + 1;
    if (_namespaceIt >= _namespaces.size()) {
        _namespaceIt = kAtEnd;
        return nullptr;
    }
    return _namespaces[_namespaceIt].get();
}

// Resets this namespace only; those nested in it keep their positions.
void Properties::rewind()
{
    _propertyIt = kAtEnd;
    _namespaceIt = kAtEnd;
}

Properties* Properties::getNamespace(const char* id, bool searchNames, bool recurse) const
{
    if (!id)
        return nullptr;
    // The search goes depth first: a match inside an earlier child is found before a later child
    // itself.
    for (const auto& nested : _namespaces) {
        const std::string& key = searchNames ? nested->_namespace : nested->_id;
        if (key == id)
            return nested.get();
        if (recurse) {
            if (Properties* deeper = nested->getNamespace(id, searchNames, true))
                return deeper;
        }
    }
    return nullptr;
}

// ------------------------------------------------------------------- values

const Properties::PropertyPair* Properties::findProperty(const char* name) const
{
    // A null name means the property last returned by getNextProperty. Before the first call and
    // after the end there is none.
    if (!name)
        return _propertyIt < _properties.size() ? &_properties[_propertyIt] : nullptr;
    for (const auto& p : _properties)
        if (p.name == name)
            return &p;
    return nullptr;
}

bool Properties::exists(const char* name) const
{
    // Unlike in findProperty, null does not stand for the current property here.
    if (!name)
        return false;
    return findProperty(name) != nullptr;
}

const char* Properties::getString(const char* name, const char* defaultValue) const
{
    if (propsIsVariableRef(name))
        return getVariable(propsVariableName(name).c_str(), defaultValue);
    const PropertyPair* p = findProperty(name);
    if (!p)
        return defaultValue;
    // One step only: a variable whose own text is a reference is returned as written. The default
    // serves both a missing property and an unknown variable.
    if (propsIsVariableRef(p->value.c_str()))
        return getVariable(propsVariableName(p->value.c_str()).c_str(), defaultValue);
    return p->value.c_str();
}

bool Properties::setString(const char* name, const char* value)
{
    const char* text = value ? value : "";
    if (name) {
        for (auto& p : _properties) {
            if (p.name == name) {
                p.value = text;
                return true;
            }
        }
        // Appending may move the stored strings, so pointers from getString or getNextProperty
        // should not be kept across this call.
        _properties.push_back({name, text});
        return true;
    }
    if (_propertyIt >= _properties.size())
        return false;
    _properties[_propertyIt].value = text;
    return true;
}

// Judges by the form of the text. Commas decide first, without a look at the pieces between them,
// so two commas give VECTOR3.
Properties::Type Properties::getType(const char* name) const
{
    const char* value = getString(name);
    if (!value)
        return NONE;
    const size_t commas = static_cast<size_t>(std::count(value, value + std::strlen(value), ','));
    if (commas > 0) {
        switch (commas) {
        case 1:
            return VECTOR2;
        case 2:
            return VECTOR3;
        case 3:
            return VECTOR4;
        case 15:
            return MATRIX;
        default:
            return STRING;
        }
    }
    const char* p = value;
    if (*p == '-')
        ++p;
    // A digit must come first and one dot is allowed: "-1.5" is a NUMBER, while "+1", ".5" and
    // "1e3" are STRING.
    if (*p < '0' || *p > '9')
        return STRING;
    bool dot = false;
    for (++p; *p; ++p) {
        if (*p == '.') {
            if (dot)
                return STRING;
            dot = true;
        } else if (*p < '0' || *p > '9') {
            return STRING;
        }
    }
    return NUMBER;
}

bool Properties::getBool(const char* name, bool defaultValue) const
{
    const char* value = getString(name);
    if (!value)
        return defaultValue;
    // The default applies only when there is no value; text other than exactly "true" gives false.
    return std::strcmp(value, "true") == 0;
}

int Properties::getInt(const char* name) const
{
    const char* value = getString(name);
    int result = 0;
    // Leading digits are enough, so "12px" gives 12. A missing value and one that is no number
    // both give 0.
    if (!value || std::sscanf(value, "%d", &result) != 1)
        return 0;
    return result;
}

long Properties::getLong(const char* name) const
{
    const char* value = getString(name);
    long result = 0;
    if (!value || std::sscanf(value, "%ld", &result) != 1)
        return 0;
    return result;
}

float Properties::getFloat(const char* name) const
{
    const char* value = getString(name);
    float result = 0;
    if (!value || std::sscanf(value, "%f", &result) != 1)
        return 0;
    return result;
}

bool Properties::getMat4(const char* name, Mat4* out) const
{
    if (!out)
        return false;
    const char* value = getString(name);
    float m[16];
    if (value &&
        std::sscanf(value, "%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5],
                    &m[6], &m[7], &m[8], &m[9], &m[10], &m[11], &m[12], &m[13], &m[14], &m[15]) == 16) {
        // The sixteen numbers are stored in the order they are written. With fewer, out becomes
        // the identity and false is returned.
        std::copy(m, m + 16, out->m);
        return true;
    }
    *out = Mat4::IDENTITY;
    return false;
}

bool Properties::getVec2(const char* name, Vec2* out) const
{
    return parseVec2(getString(name), out);
}
bool Properties::getVec3(const char* name, Vec3* out) const
{
    return parseVec3(getString(name), out);
}
bool Properties::getVec4(const char* name, Vec4* out) const
{
    return parseVec4(getString(name), out);
}

bool Properties::getQuaternionFromAxisAngle(const char* name, Quaternion* out) const
{
    return parseAxisAngle(getString(name), out);
}

bool Properties::getColor(const char* name, Vec3* out) const
{
    return parseColor(getString(name), out);
}
bool Properties::getColor(const char* name, Vec4* out) const
{
    return parseColor(getString(name), out);
}

bool Properties::parseVec2(const char* text, Vec2* out)
{
    if (!out)
        return false;
    float x = 0;
    float y = 0;
    // Blanks are accepted before a number but not before a comma, and text after the second number
    // is ignored: "1,2,3" gives (1, 2). On failure out is still set, to zero.
    if (text && std::sscanf(text, "%f,%f", &x, &y) == 2) {
        *out = Vec2(x, y);
        return true;
    }
    *out = Vec2::ZERO;
    return false;
}

bool Properties::parseVec3(const char* text, Vec3* out)
{
    if (!out)
        return false;
    float x = 0;
    float y = 0;
    float z = 0;
    if (text && std::sscanf(text, "%f,%f,%f", &x, &y, &z) == 3) {
        *out = Vec3(x, y, z);
        return true;
    }
    *out = Vec3::ZERO;
    return false;
}

bool Properties::parseVec4(const char* text, Vec4* out)
{
    if (!out)
        return false;
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;
    if (text && std::sscanf(text, "%f,%f,%f,%f", &x, &y, &z, &w) == 4) {
        *out = Vec4(x, y, z, w);
        return true;
    }
    *out = Vec4::ZERO;
    return false;
}

bool Properties::parseAxisAngle(const char* text, Quaternion* out)
{
    if (!out)
        return false;
    float x = 0;
    float y = 0;
    float z = 0;
    float degrees = 0;
    if (text && std::sscanf(text, "%f,%f,%f,%f", &x, &y, &z, &degrees) == 4) {
        // The text holds the axis and then the angle in degrees, converted here to radians: 90
        // becomes about 1.5708.
        Quaternion::createFromAxisAngle(Vec3(x, y, z), degrees * 0.017453292f, out);
        return true;
    }
    *out = Quaternion(0, 0, 0, 1);
    return false;
}

bool Properties::parseColor(const char* text, Vec3* out)
{
    if (!out)
        return false;
    unsigned int rgb = 0;
    // The length must be exactly 7, so a color with alpha is refused here. "#FF8000" gives 1, 128
    // / 255 = 0.502 and 0.
    if (text && std::strlen(text) == 7 && text[0] == '#' && std::sscanf(text + 1, "%x", &rgb) == 1) {
        *out = Vec3(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                    static_cast<float>(rgb & 0xFF) / 255.0f);
        return true;
    }
    *out = Vec3::ZERO;
    return false;
}

bool Properties::parseColor(const char* text, Vec4* out)
{
    if (!out)
        return false;
    unsigned int rgba = 0;
    // Two more digits carry alpha in the lowest byte: "#FF000080" gives red 1, green 0, blue 0 and
    // alpha 0.502.
    if (text && std::strlen(text) == 9 && text[0] == '#' && std::sscanf(text + 1, "%x", &rgba) == 1) {
        *out = Vec4(static_cast<float>((rgba >> 24) & 0xFF) / 255.0f, static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
                    static_cast<float>((rgba >> 8) & 0xFF) / 255.0f, static_cast<float>(rgba & 0xFF) / 255.0f);
        return true;
    }
    *out = Vec4::ZERO;
    return false;
}

// ---------------------------------------------------------------- variables

const char* Properties::getVariable(const char* name, const char* defaultValue) const
{
    if (!name)
        return defaultValue;
    // The nearest namespace that holds the name wins, starting with this one.
    for (const Properties* p = this; p; p = p->_parent) {
        if (!p->_variables)
            continue;
        for (const auto& v : *p->_variables)
            if (v.name == name)
                return v.value.c_str();
    }
    return defaultValue;
}

void Properties::setVariable(const char* name, const char* value)
{
    if (!name)
        return;
    const char* text = value ? value : "";
    PropertyPair* furthest = nullptr;
    // The walk goes on to the root and keeps the last match, so the outermost holder is changed. A
    // definition inside a nested namespace can thus change a value its siblings read.
    for (Properties* p = this; p; p = p->_parent) {
        if (!p->_variables)
            continue;
        for (auto& v : *p->_variables)
            if (v.name == name) {
                furthest = &v;
                break;
            }
    }
    if (furthest) {
        furthest->value = text;
        return;
    }
    // The list is created with the first variable, so a namespace without any holds only a null
    // pointer.
    if (!_variables)
        _variables.reset(new std::vector<PropertyPair>());
    _variables->push_back({name, text});
}

} // namespace e2d
