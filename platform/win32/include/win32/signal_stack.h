// A thread's alternate signal stack, so that a handler still runs when the thread's own stack is
// used up (a stack overflow) or its stack pointer is unusable.
#pragma once

#include <cstddef>

namespace win32 {

// Gives the calling thread an alternate signal stack while it lives. A thread that has one already
// (a sanitizer's, say) keeps it. Made and destroyed in the same thread: the memory is released only
// once the thread's alternate stack has been turned off, and never when another thread destroys it.
class AlternateSignalStack {
public:
    AlternateSignalStack();
    ~AlternateSignalStack();
    AlternateSignalStack(const AlternateSignalStack&) = delete;
    AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;

private:
    void* m_memory = nullptr;  // null: none made
    std::size_t m_size = 0;
};

}  // namespace win32
