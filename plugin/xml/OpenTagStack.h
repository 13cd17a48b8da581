// The start tags of the elements a parse holds open, outermost first; the parser's only stack.
#pragma once

#include "XmlDocument.h"

#include <memory>
#include <new>

class OpenTagStack {
public:
    // Raw room for the records: a slot's empty record is built only when a push first reaches
    // it, so a deep parse builds each record once instead of once per growth.
    struct FreeStorage {
        void operator()(NodeRecord* storage) const { ::operator delete(storage); }
    };
    using Storage = std::unique_ptr<NodeRecord[], FreeStorage>;

    OpenTagStack() = default;
    OpenTagStack(const OpenTagStack&) = delete;
    OpenTagStack& operator=(const OpenTagStack&) = delete;
    ~OpenTagStack() { std::destroy_n(records.get(), built); }

    void Push()
    {
        if (++topIndex == built) {
            if (topIndex == capacity)
                Grow(2 * capacity + 6);
            new (&records[topIndex]) NodeRecord();
            ++built;
        }
    }
    void Pop() { --topIndex; }
    NodeRecord& Top() { return records[topIndex]; }
    NodeRecord& At(int index) { return records[index]; }
    void Grow(int newCapacity);
    void MoveTo(Storage fresh);

    Storage records;  // null until the first push
    int capacity = 0;
    int topIndex = -1;
    int built = 0;  // slots 0 to built - 1 hold records: one past the highest top reached
};
