#include "win32/signal_stack.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace win32 {

namespace {

// Room for the kernel's signal frame, however wide the processor's registers, and a small handler.
std::size_t StackSize()
{
    return std::max<long>(64 * 1024, sysconf(_SC_SIGSTKSZ));
}

}  // namespace

AlternateSignalStack::AlternateSignalStack()
{
    stack_t current;
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return;
    const std::size_t size = StackSize();
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = size;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, size);
        return;
    }
    m_memory = memory;
    m_size = size;
}

AlternateSignalStack::~AlternateSignalStack()
{
    stack_t current;
    if (m_memory == nullptr || sigaltstack(nullptr, &current) != 0 || current.ss_sp != m_memory)
        return;  // another thread's, or replaced: it may still be in use
    stack_t off {};
    off.ss_flags = SS_DISABLE;
    if (sigaltstack(&off, nullptr) == 0)  // fails while a handler runs on it
        munmap(m_memory, m_size);
}

}  // namespace win32
