#pragma once
// Counted doubly linked list that owns its nodes. The operations do not lock:
// a caller that shares the list with another thread holds the list's mutex
// around each single operation.

#include "connection/KLockable.h"

#include <cstdint>

namespace e2d {

class KList : public KLockable {
public:
    class Node : public KNoCopy {
    public:
        Node* prev() const { return _prev; }
        Node* next() const { return _next; }

    protected:
        Node() = default;

    public:
        virtual ~Node() = 0;

    private:
        friend class KList;
        Node* _prev = nullptr; // towards the first end
        Node* _next = nullptr; // towards the last end
    };

    // maximum 0 accepts any number of nodes; a push beyond the maximum
    // deletes the node instead of linking it.
    explicit KList(uint64_t maximum = 0) : _maximum(maximum) {}
    ~KList() override;

    void pushFront(Node* node);
    void pushBack(Node* node);
    Node* remove(Node* node);

    Node* first() const { return _first; }
    Node* last() const { return _last; }
    uint64_t count() const { return _count; }
    uint64_t maximum() const { return _maximum; }

private:
    Node* _first = nullptr;
    Node* _last = nullptr;
    uint64_t _maximum;
    uint64_t _count = 0;
};

} // namespace e2d
