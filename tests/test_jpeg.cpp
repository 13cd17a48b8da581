#include "background.h"
#include "jpeg.h"
#include "jpeg_of_size.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using vcl::fltk::Picture;

// Bytes that end right before a page the process may not read, so that reading past them
// crashes instead of passing unnoticed.
class GuardedBytes {
public:
    GuardedBytes(const unsigned char* data, std::size_t size) : size_(size) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t pages = (size + page - 1) / page + 1;
        length_ = pages * page;
        void* base = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) throw std::bad_alloc();
        base_ = static_cast<unsigned char*>(base);
        mprotect(base_ + length_ - page, page, PROT_NONE);
        data_ = base_ + length_ - page - size;
        std::memcpy(data_, data, size);
    }
    ~GuardedBytes() { munmap(base_, length_); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    unsigned char* base_ = nullptr;
    unsigned char* data_ = nullptr;
    std::size_t length_ = 0;
    std::size_t size_;
};

TEST(Jpeg, DecodesTheBuiltInBackgroundInItsColours) {
    GuardedBytes bytes(BuiltInBackground, BuiltInBackgroundSize);
    Picture picture;
    picture.Decode(bytes.data(), bytes.size());
    ASSERT_NE(picture.Image(), nullptr);
    EXPECT_EQ(picture.Width(), 495);
    EXPECT_EQ(picture.Height(), 250);
    // The green accent bar at the lower left, in RGB order.
    const auto* rgb = reinterpret_cast<const unsigned char*>(picture.Image()->data()[0]);
    const unsigned char* pixel = rgb + (180 * 495 + 140) * 3;
    EXPECT_LT(pixel[0], 100);
    EXPECT_GT(pixel[1], 130);
}

TEST(Jpeg, PicturesCutShortStayWithinTheirBytes) {
    for (std::size_t size : {BuiltInBackgroundSize - 2u, BuiltInBackgroundSize / 2u, 700u, 200u, 20u, 3u}) {
        GuardedBytes bytes(BuiltInBackground, size);
        Picture picture;
        picture.Decode(bytes.data(), bytes.size());  // a partial picture or none, never a crash
        if (picture.Image() != nullptr) {
            EXPECT_EQ(picture.Width(), 495) << size;
        }
    }
}

// The sanitizer's shadow memory takes more address space than any limit that would still bite.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADDRESS_SPACE_UNLIMITED 1
#endif
#endif

// A picture whose pixels find no memory is left empty; the failure ends no program. In a child
// whose address space is held far below the 12 GB of the declared size.
TEST(Jpeg, PictureWhosePixelsFindNoMemoryLeavesItEmpty) {
#ifdef ADDRESS_SPACE_UNLIMITED
    GTEST_SKIP() << "no address-space limit beside the address sanitizer";
#endif
    const std::string jpeg = WithDeclaredSize(
        std::string(reinterpret_cast<const char*>(BuiltInBackground), BuiltInBackgroundSize), 65000, 65000);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{1024L * 1024 * 1024, 1024L * 1024 * 1024};
        int code = 3;
        try {
            if (setrlimit(RLIMIT_AS, &limit) == 0) {
                Picture picture;
                picture.Decode(reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
                code = picture.Image() == nullptr && picture.Width() == 0 ? 0 : 1;
            }
        } catch (...) {
            code = 2;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

TEST(Jpeg, BytesThatAreNoPictureLeaveItEmpty) {
    const unsigned char text[] = "not a picture at all";
    Picture picture;
    picture.Decode(BuiltInBackground, BuiltInBackgroundSize);
    picture.Decode(text, sizeof text);
    EXPECT_EQ(picture.Image(), nullptr);
    EXPECT_EQ(picture.Width(), 0);
}

}  // namespace
