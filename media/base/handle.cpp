/*
 * Links nodes that the caller owns into doubly linked lists; nothing is allocated or freed here.
 * HandleListInit must come first, since it ties the two end nodes together.
 */
#include "media/base/handle.h"

namespace vorn {

int HandleListInit(HandleListNode* head, HandleListNode* tail) {
    head->id = tail->id = -1;
    head->data = tail->data = nullptr;
    head->next = tail;
    tail->prev = head;
    head->prev = nullptr;
    tail->next = nullptr;
    return 0;
}

int HandleListInsert(HandleListNode* head, HandleListNode* node, int id, void* data) {
    node->id = id;
    node->data = data;
    node->next = head->next;
    node->prev = head;
    // head->next still names the old first node here, so it must be overwritten last.
    if (head->next) head->next->prev = node;
    head->next = node;
    return 0;
}

int HandleListUnlink(HandleListNode* node) {
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    node->prev = node->next = nullptr;
    return 0;
}

}  // namespace vorn
