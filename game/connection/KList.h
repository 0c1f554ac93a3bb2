#pragma once
// Counted doubly linked list that owns its nodes. The operations do not lock:
// a caller that shares the list with another thread holds the list's mutex
// around each single operation.

#include "connection/KLockable.h"

#include <cstdint>

class KList : public KLockable {
public:
    class Node : public KNoCopy {
    public:
        Node* prev() const { return prev_; }
        Node* next() const { return next_; }

    protected:
        Node() = default;

    public:
        virtual ~Node() = 0;

    private:
        friend class KList;
        Node* prev_ = nullptr; // towards the first end
        Node* next_ = nullptr; // towards the last end
    };

    // maximum 0 accepts any number of nodes; a push beyond the maximum
    // deletes the node instead of linking it.
    explicit KList(uint64_t maximum = 0) : maximum_(maximum) {}
    ~KList() override;

    void pushFront(Node* node);
    void pushBack(Node* node);
    Node* remove(Node* node);

    Node* first() const { return first_; }
    Node* last() const { return last_; }
    uint64_t count() const { return count_; }
    uint64_t maximum() const { return maximum_; }

private:
    Node* first_ = nullptr;
    Node* last_ = nullptr;
    uint64_t maximum_;
    uint64_t count_ = 0;
};
