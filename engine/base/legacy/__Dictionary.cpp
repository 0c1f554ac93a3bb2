/*
 * Stores retained objects in a uthash table whose nodes also form the insertion-ordered list that
 * iteration follows. The setters check the object and the key kind, look for an existing entry,
 * build a keyed node and pass both to insertReplacing, which does the reference counting. uthash
 * may change the head pointer on each add or delete, so insert and remove write it back to
 * _elements. Objects are released only after the table is consistent again, since a destructor may
 * call back into the dictionary.
 */
#include "base/legacy/__Dictionary.h"

#include "base/Log.h"

#include <new>
#include <vector>

// A failed table allocation must not end the process: the add is undone and
// reported through this flag instead. The file is kept out of unity batches
// (see CMakeLists.txt) so these settings are the ones uthash.h is read with.
namespace {
// Set by the uthash hook below during an add. It is shared by all dictionaries, so insert clears
// it before each add and reads it straight after.
bool g_dictionaryOutOfMemory = false;
} // namespace
#define HASH_NONFATAL_OOM 1
#define uthash_nonfatal_oom(obj) (g_dictionaryOutOfMemory = true)
#include <uthash.h>

namespace e2d {

namespace {

// The real type behind every DictElement. Adding the hash handle here keeps uthash out of the
// header.
struct DictNode : DictElement {
    UT_hash_handle hh;

    // The table keeps this pointer rather than a copy of the key, so a node's key must not change
    // while the node is in the table.
    const void* keyBytes() const
    {
        return _intKeyed ? static_cast<const void*>(&_intKey) : static_cast<const void*>(_strKey.data());
    }
    // The full string size counts, so keys that differ only after an embedded NUL stay distinct.
    size_t keyLength() const { return _intKeyed ? sizeof(_intKey) : _strKey.size(); }

    // Selects which key field is hashed; it has to be set before the node is inserted.
    bool _intKeyed = false;

    friend class e2d::__Dictionary;
    using DictElement::_intKey;
    using DictElement::_object;
    using DictElement::_strKey;
};

DictNode* asNode(DictElement* e)
{
    // Valid because the setters create every entry as a DictNode. Null passes through as null.
    return static_cast<DictNode*>(e);
}

} // namespace

DictElement* DictElement::next() const
{
    return static_cast<DictNode*>(static_cast<const DictNode*>(this)->hh.next);
}

__Dictionary* __Dictionary::create()
{
    auto* d = new (std::nothrow) __Dictionary();
    if (d)
        d->autorelease();
    return d;
}

__Dictionary::__Dictionary() = default;

__Dictionary::~__Dictionary()
{
    removeAllObjects();
}

unsigned int __Dictionary::count() const
{
    DictNode* head = asNode(_elements);
    return HASH_COUNT(head);
}

DictElement* __Dictionary::find(const void* key, size_t length) const
{
    DictNode* head = asNode(_elements);
    DictNode* found = nullptr;
    HASH_FIND(hh, head, key, static_cast<unsigned>(length), found);
    return found;
}

bool __Dictionary::insert(DictElement* element)
{
    DictNode* node = asNode(element);
    DictNode* head = asNode(_elements);
    g_dictionaryOutOfMemory = false;
    // The first node added becomes the head. If uthash cannot allocate, the node stays out of the
    // table and still belongs to the caller.
    HASH_ADD_KEYPTR(hh, head, node->keyBytes(), static_cast<unsigned>(node->keyLength()), node);
    _elements = head;
    return !g_dictionaryOutOfMemory;
}

void __Dictionary::remove(DictElement* element)
{
    DictNode* node = asNode(element);
    DictNode* head = asNode(_elements);
    // Deleting the first entry moves the head to the next one, and deleting the only entry makes
    // it null.
    HASH_DEL(head, node);
    _elements = head;
    Ref* object = node->_object;
    delete node;
    // Last, so that a destructor it triggers sees a consistent dictionary.
    object->release();
}

Ref* __Dictionary::objectForKey(const std::string& key) const
{
    // Keys are matched as raw bytes, so without this check a string of sizeof(intptr_t) bytes
    // could match an integer key. With 8-byte integers, "AAAAAAAA" has the bytes of
    // 0x4141414141414141.
    if (_keyKind != KeyKind::String)
        return nullptr;
    DictElement* e = find(key.data(), key.size());
    return e ? e->getObject() : nullptr;
}

Ref* __Dictionary::objectForKey(intptr_t key) const
{
    if (_keyKind != KeyKind::Integer)
        return nullptr;
    DictElement* e = find(&key, sizeof(key));
    return e ? e->getObject() : nullptr;
}

void __Dictionary::setObject(Ref* object, const std::string& key)
{
    if (!object) {
        log("__Dictionary: refusing a null object for key '%s'", key.c_str());
        return;
    }
    if (_keyKind == KeyKind::Integer) {
        log("__Dictionary: refusing string key '%s' in a dictionary of integer keys", key.c_str());
        return;
    }
    _keyKind = KeyKind::String;
    DictElement* existing = find(key.data(), key.size());
    // Storing the same object again changes nothing, so the entry keeps its place in the order
    // instead of moving to the end.
    if (existing && existing->getObject() == object)
        return;
    auto* node = new DictNode();
    // Copied before insertReplacing deletes the existing entry, so key may refer to that entry's
    // own string.
    node->_strKey = key;
    insertReplacing(existing, node, object);
}

void __Dictionary::setObjectForIntKey(Ref* object, intptr_t key)
{
    if (!object) {
        log("__Dictionary: refusing a null object for key %ld", static_cast<long>(key));
        return;
    }
    if (_keyKind == KeyKind::String) {
        log("__Dictionary: refusing integer key %ld in a dictionary of string keys", static_cast<long>(key));
        return;
    }
    _keyKind = KeyKind::Integer;
    DictElement* existing = find(&key, sizeof(key));
    if (existing && existing->getObject() == object)
        return;
    auto* node = new DictNode();
    // The integer is hashed from the node's own field, so flag and key are both set before the
    // insertion.
    node->_intKeyed = true;
    node->_intKey = key;
    insertReplacing(existing, node, object);
}

void __Dictionary::insertReplacing(DictElement* existing, DictElement* element, Ref* object)
{
    DictNode* node = asNode(element);
    // The old object lives until the end: the new one may be reachable only
    // through it.
    Ref* old = existing ? existing->getObject() : nullptr;
    if (old) {
        old->retain();
        // The old entry must go first, because uthash does not check for duplicate keys when
        // adding.
        remove(existing);
    }
    node->_object = object;
    object->retain();
    // A failed add leaves the node outside the table, so the reference just taken is given back
    // and the node deleted, after the log line has read its key.
    if (!insert(node)) {
        if (node->_intKeyed)
            log("__Dictionary: out of memory adding key %ld", static_cast<long>(node->_intKey));
        else
            log("__Dictionary: out of memory adding key '%s'", node->_strKey.c_str());
        object->release();
        delete node;
    }
    if (old)
        old->release();
}

void __Dictionary::removeObjectForKey(const std::string& key)
{
    if (_keyKind != KeyKind::String)
        return;
    if (DictElement* e = find(key.data(), key.size()))
        remove(e);
}

void __Dictionary::removeObjectForKey(intptr_t key)
{
    if (_keyKind != KeyKind::Integer)
        return;
    if (DictElement* e = find(&key, sizeof(key)))
        remove(e);
}

void __Dictionary::removeAllObjects()
{
    // Detach everything first: releasing may run destructors that look here.
    std::vector<DictNode*> nodes;
    // The pointers are gathered while the list is intact; the key kind is left as it was, so an
    // emptied dictionary still refuses the other kind.
    for (DictElement* e = _elements; e; e = e->next())
        nodes.push_back(asNode(e));
    DictNode* head = asNode(_elements);
    // Frees the table's own memory but not the nodes, which the loop below deletes.
    HASH_CLEAR(hh, head);
    _elements = nullptr;
    for (DictNode* node : nodes) {
        Ref* object = node->_object;
        delete node;
        object->release();
    }
}

void __Dictionary::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__Dictionary* __Dictionary::clone() const
{
    // The copy starts without a key kind and takes one from its first insertion, so it has none if
    // nothing could be cloned.
    __Dictionary* copy = create();
    if (!copy)
        return nullptr;
    for (DictElement* e = _elements; e; e = e->next()) {
        auto* clonable = dynamic_cast<Clonable*>(e->getObject());
        if (!clonable)
            continue;
        Ref* cloned = dynamic_cast<Ref*>(clonable->clone());
        if (!cloned)
            continue;
        // Following the source's order and appending each clone gives the copy the same order. The
        // setter retains the clone.
        if (_keyKind == KeyKind::Integer)
            copy->setObjectForIntKey(cloned, e->getIntKey());
        else
            copy->setObject(cloned, e->getStrKey());
    }
    return copy;
}

} // namespace e2d
