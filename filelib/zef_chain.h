#pragma once
// The singly linked lists of the file model, written once: an owner keeps
// head and tail, every member its next link. Used by the list families.
#include <cstdint>

namespace zef_chain {

// Takes `member` out of the list; false when it is not in it (nothing changes).
template <class Member>
bool remove(Member*& head, Member*& tail, Member* member) {
    Member* previous = nullptr;
    Member* at = head;
    while (at && at != member) {
        previous = at;
        at = at->next;
    }
    if (!at) return false;
    if (previous)
        previous->next = member->next;
    else
        head = member->next;
    if (tail == member) tail = previous;
    member->next = nullptr;
    return true;
}

template <class Member>
void append(Member*& head, Member*& tail, Member* member) {
    if (tail)
        tail->next = member;
    else
        head = member;
    tail = member;
}

// The member before `member`, NULL for the first or one not in the list.
template <class Member>
Member* previous(Member* head, const Member* member) {
    for (Member* at = head; at && at != member; at = at->next)
        if (at->next == member) return at;
    return nullptr;
}

// Moves every member of the source list to the end of the destination
// list, naming `owner` as their owner through `set_owner`.
template <class Member, class SetOwner>
void splice(Member*& head, Member*& tail, Member*& source_head, Member*& source_tail, SetOwner set_owner) {
    for (Member* at = source_head; at; at = at->next) set_owner(at);
    if (source_head) {
        if (tail)
            tail->next = source_head;
        else
            head = source_head;
        tail = source_tail;
    }
    source_head = source_tail = nullptr;
}

// Frees a chain from its first member by the next links saved before each free.
template <class Member, class Free>
void free_all(Member* head, Free free_one) {
    while (head) {
        Member* next = head->next;
        free_one(head);
        head = next;
    }
}

}  // namespace zef_chain
