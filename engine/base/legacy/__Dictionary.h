#pragma once
// Reference-counted objects by string key or by integer key (one kind per
// dictionary, fixed by the first insertion), iterated in insertion order.
// Holds one reference to every object it stores. Main thread only.

#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/legacy/DataVisitor.h"

#include <cstdint>
#include <string>

namespace e2d {

class __Dictionary;

// One entry. Keys of any length are kept whole.
class DictElement {
public:
    const std::string& getStrKey() const { return _strKey; }
    intptr_t getIntKey() const { return _intKey; }
    Ref* getObject() const { return _object; }
    // Next entry in insertion order, or null.
    DictElement* next() const;

protected:
    friend class __Dictionary;
    DictElement() = default;
    ~DictElement() = default;

    std::string _strKey;
    intptr_t _intKey = 0;
    Ref* _object = nullptr;
};

class __Dictionary : public Ref, public Clonable {
public:
    enum class KeyKind { None = 0, String = 1, Integer = 2 };

    // Autoreleased, empty; null when out of memory.
    static __Dictionary* create();

    __Dictionary();
    ~__Dictionary() override;

    KeyKind getKeyKind() const { return _keyKind; }
    unsigned int count() const;
    // First entry in insertion order (null when empty).
    DictElement* getFirstElement() const { return _elements; }

    // Null when absent or when the dictionary holds the other key kind.
    Ref* objectForKey(const std::string& key) const;
    Ref* objectForKey(intptr_t key) const;
    // A replaced key moves to the end of the insertion order. Null objects
    // and keys of the other kind are refused with a log line.
    void setObject(Ref* object, const std::string& key);
    void setObjectForIntKey(Ref* object, intptr_t key);
    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(intptr_t key);
    void removeAllObjects();

    virtual void acceptVisitor(DataVisitor& visitor);
    // A new autoreleased dictionary holding clones of the objects that can be
    // cloned, in the same order; the others are left out.
    __Dictionary* clone() const override;

private:
    DictElement* find(const void* key, size_t length) const;
    bool insert(DictElement* element);
    void remove(DictElement* element);
    // Puts element (keyed, not yet holding an object) in the table with
    // object, in place of existing when that is not null.
    void insertReplacing(DictElement* existing, DictElement* element, Ref* object);

    DictElement* _elements = nullptr; // first entry; the hash table hangs off it
    KeyKind _keyKind = KeyKind::None;
};

} // namespace e2d
