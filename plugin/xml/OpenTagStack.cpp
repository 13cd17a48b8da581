#include "OpenTagStack.h"

#include <utility>

void OpenTagStack::Grow(int newCapacity)
{
    MoveTo(std::make_unique<NodeRecord[]>(newCapacity));
    capacity = newCapacity;
}

void OpenTagStack::MoveTo(std::unique_ptr<NodeRecord[]> fresh)
{
    for (int i = 0; i < capacity; ++i)
        fresh[i] = std::move(records[i]);
    records = std::move(fresh);
}
