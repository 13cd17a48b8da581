// The start tags of the elements a parse holds open, outermost first; the parser's only stack.
#pragma once

#include "XmlDocument.h"

#include <memory>

class OpenTagStack {
public:
    OpenTagStack() = default;
    OpenTagStack(const OpenTagStack&) = delete;
    OpenTagStack& operator=(const OpenTagStack&) = delete;

    void Push()
    {
        if (++topIndex == capacity)
            Grow(2 * capacity + 6);
    }
    void Pop() { --topIndex; }
    NodeRecord& Top() { return records[topIndex]; }
    NodeRecord& At(int index) { return records[index]; }
    void Grow(int newCapacity);
    void MoveTo(std::unique_ptr<NodeRecord[]> fresh);

    std::unique_ptr<NodeRecord[]> records;  // null until the first push
    int capacity = 0;
    int topIndex = -1;
};
