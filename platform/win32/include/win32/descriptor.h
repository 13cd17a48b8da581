// An open file descriptor, closed with the object.
#pragma once

#include <unistd.h>

#include <utility>

namespace win32 {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    // The moved-from object keeps -1, so its destructor closes nothing.
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        // Swapping means the old descriptor is closed when the source object is destroyed, not at
        // once.
        std::swap(fd_, other.fd_);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    int get() const { return fd_; }
    // Any non-negative descriptor counts, including 0.
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace win32
