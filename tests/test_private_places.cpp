// The private places hide what lies in /tmp and in the home, yet the trees the tests read from
// stay in view: a checkout in either place still shows at its path with what it holds.
#include "private_places.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace {

// A file that holds its own path.
bool Mark(const std::string& file) { return WriteWhole(file.c_str(), file); }
bool Marked(const std::string& file) {
    std::ifstream in(file);
    std::string text;
    return std::getline(in, text) && text == file;
}

TEST(PrivatePlacesTest, TheTestsOwnTreesStayInView) {
    const ChildOutcome outcome = InChild([] { return EnterPrivatePlaces(); }, [] {
        struct stat info;
        return stat(SOURCE_TREE "/tests/private_places.h", &info) == 0 && stat(BUILD_TREE "/CMakeCache.txt", &info) == 0
                   ? 0
                   : 1;
    });
    if (!outcome.entry) return SkipOrFail(outcome.entry);
    EXPECT_EQ(outcome.code, 0);
}

// A checkout laid out in the place, on an empty file system of the child's own so that the real
// place stays untouched: a source tree with its build tree inside, a second build tree beside it
// and a file of neither, which the private places hide while the trees show.
void ExpectCheckoutInView(const std::string& place) {
    const std::string source = place + "/a checkout \xC3\xBC", build = source + "/build", beside = place + "/build 2";
    const ChildOutcome outcome = InChild(
        [&] {
            if (Entry entry = EnterPrivateMounts(); !entry) return entry;
            if (!MountEmpty(place) || mkdir(source.c_str(), 0755) != 0 || mkdir(build.c_str(), 0755) != 0 ||
                mkdir(beside.c_str(), 0755) != 0 || !Mark(source + "/README") || !Mark(build + "/CMakeCache.txt") ||
                !Mark(beside + "/CMakeCache.txt") || !Mark(place + "/elsewhere"))
                return Failed("laying out a checkout in " + place);
            return EmptyPlaces(true, {source, build, beside});
        },
        [&] {
            struct stat info;
            if (!Marked(source + "/README") || !Marked(build + "/CMakeCache.txt")) return 1;
            if (!Marked(beside + "/CMakeCache.txt")) return 2;
            return stat((place + "/elsewhere").c_str(), &info) != 0 && errno == ENOENT ? 0 : 3;
        });
    if (!outcome.entry) return SkipOrFail(outcome.entry);
    EXPECT_EQ(outcome.code, 0);
}

TEST(PrivatePlacesTest, ACheckoutInTmpStaysInView) { ExpectCheckoutInView("/tmp"); }

TEST(PrivatePlacesTest, ACheckoutInTheHomeStaysInView) {
    if (!HomeIsThere()) GTEST_SKIP() << "the user database gives the user no home folder here";
    ExpectCheckoutInView(DatabaseHome());
}

}  // namespace
