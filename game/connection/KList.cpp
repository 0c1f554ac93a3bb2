#include "connection/KList.h"

KList::Node::~Node() = default;

KList::~KList()
{
    lock();
    while (last_ != nullptr) {
        delete remove(last_);
    }
    unlock();
}

void KList::pushFront(Node* node)
{
    if (node == nullptr) {
        return;
    }
    if (maximum_ != 0 && count_ >= maximum_) {
        delete node;
        return;
    }
    node->prev_ = nullptr;
    node->next_ = first_;
    if (first_ != nullptr) {
        first_->prev_ = node;
    } else {
        last_ = node;
    }
    first_ = node;
    ++count_;
}

void KList::pushBack(Node* node)
{
    if (node == nullptr) {
        return;
    }
    if (maximum_ != 0 && count_ >= maximum_) {
        delete node;
        return;
    }
    node->next_ = nullptr;
    node->prev_ = last_;
    if (last_ != nullptr) {
        last_->next_ = node;
    } else {
        first_ = node;
    }
    last_ = node;
    ++count_;
}

KList::Node* KList::remove(Node* node)
{
    if (node == nullptr) {
        return nullptr;
    }
    if (node->prev_ != nullptr) {
        node->prev_->next_ = node->next_;
    } else {
        first_ = node->next_;
    }
    if (node->next_ != nullptr) {
        node->next_->prev_ = node->prev_;
    } else {
        last_ = node->prev_;
    }
    node->prev_ = nullptr;
    node->next_ = nullptr;
    --count_;
    return node;
}
