#include "OpenTagStack.h"

#include <new>
#include <utility>

void OpenTagStack::Grow(int newCapacity)
{
    MoveTo(Storage(static_cast<NodeRecord*>(::operator new(sizeof(NodeRecord) * newCapacity))));
    capacity = newCapacity;
}

void OpenTagStack::MoveTo(Storage fresh)
{
    NodeRecord* to = fresh.get();
    for (NodeRecord *from = records.get(), *const end = from + built; from != end; ++from, ++to) {
        new (to) NodeRecord(from->flags);
        to->type = from->type;
        to->start = from->start;
        to->length = from->length;
        // The parser leaves most texts empty, and a fresh record's text is empty already.
        if (!from->text.empty())
            to->text = std::move(from->text);
        from->~NodeRecord();
    }
    records = std::move(fresh);
}
