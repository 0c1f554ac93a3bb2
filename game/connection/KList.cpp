/*
 * Links and unlinks nodes at both ends of a counted list. A push takes ownership of the node,
 * while remove hands it back to the caller.
 */
#include "connection/KList.h"

namespace e2d {

KList::Node::~Node() = default;

KList::~KList()
{
    lock();
    while (_last != nullptr) {
        // remove moves _last to the previous node before the delete, so the loop ends with an
        // empty list.
        delete remove(_last);
    }
    unlock();
}

void KList::pushFront(Node* node)
{
    if (node == nullptr) {
        return;
    }
    if (_maximum != 0 && _count >= _maximum) {
        delete node;
        return;
    }
    node->_prev = nullptr;
    node->_next = _first;
    if (_first != nullptr) {
        _first->_prev = node;
    } else {
        _last = node;
    }
    _first = node;
    ++_count;
}

void KList::pushBack(Node* node)
{
    if (node == nullptr) {
        return;
    }
    // With a maximum of 2 and two nodes linked, a third is deleted here, so a caller must not
    // touch a node after pushing it to a bounded list.
    if (_maximum != 0 && _count >= _maximum) {
        delete node;
        return;
    }
    node->_next = nullptr;
    node->_prev = _last;
    if (_last != nullptr) {
        _last->_next = node;
    } else {
        _first = node;
    }
    _last = node;
    ++_count;
}

KList::Node* KList::remove(Node* node)
{
    if (node == nullptr) {
        return nullptr;
    }
    // The node must be linked in this list, because a null neighbour is read as that end of the
    // list.
    if (node->_prev != nullptr) {
        node->_prev->_next = node->_next;
    } else {
        _first = node->_next;
    }
    if (node->_next != nullptr) {
        node->_next->_prev = node->_prev;
    } else {
        _last = node->_prev;
    }
    node->_prev = nullptr;
    node->_next = nullptr;
    --_count;
    return node;
}

} // namespace e2d
