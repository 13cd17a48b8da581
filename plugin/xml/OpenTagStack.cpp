#include "OpenTagStack.h"

#include <utility>

void OpenTagStack::Grow(int newCapacity)
{
    MoveTo(std::make_unique<NodeRecord[]>(newCapacity));
    capacity = newCapacity;
}

void OpenTagStack::MoveTo(std::unique_ptr<NodeRecord[]> fresh)
{
    NodeRecord* const old = records.get();
    NodeRecord* const moved = fresh.get();
    for (int i = 0; i < capacity; ++i) {
        NodeRecord& from = old[i];
        NodeRecord& to = moved[i];
        to.type = from.type;
        to.start = from.start;
        to.length = from.length;
        to.flags = from.flags;
        // The parser leaves most texts empty, and a fresh record's text is empty already.
        if (!from.text.empty())
            to.text = std::move(from.text);
    }
    records = std::move(fresh);
}
