// The private places hide what lies in /tmp and in the home, yet the trees the tests read from
// stay in view: a checkout in either place still shows at its path with what it holds.
#include "private_places.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
struct Checkout {
    explicit Checkout(const std::string& place) : place(place) {}
    Entry LayOut() const {
        if (Entry entry = EnterPrivateMounts(); !entry) return entry;
        if (!MountEmpty(place) || mkdir(source.c_str(), 0755) != 0 || mkdir(build.c_str(), 0755) != 0 ||
            mkdir(beside.c_str(), 0755) != 0 || !Mark(source + "/README") || !Mark(build + "/CMakeCache.txt") ||
            !Mark(beside + "/CMakeCache.txt") || !Mark(elsewhere))
            return Failed("laying out a checkout in " + place);
        return {};
    }
    const std::string place;
    const std::string source = place + "/a checkout \xC3\xBC", build = source + "/build", beside = place + "/build 2";
    const std::string elsewhere = place + "/elsewhere";
};

void ExpectCheckoutInView(const std::string& place) {
    const Checkout checkout(place);
    const ChildOutcome outcome = InChild(
        [&] {
            if (Entry entry = checkout.LayOut(); !entry) return entry;
            return EmptyPlaces(true, {checkout.source, checkout.build, checkout.beside});
        },
        [&] {
            struct stat info;
            if (!Marked(checkout.source + "/README") || !Marked(checkout.build + "/CMakeCache.txt")) return 1;
            if (!Marked(checkout.beside + "/CMakeCache.txt")) return 2;
            return stat(checkout.elsewhere.c_str(), &info) != 0 && errno == ENOENT ? 0 : 3;
        });
    if (!outcome.entry) return SkipOrFail(outcome.entry);
    EXPECT_EQ(outcome.code, 0);
}

TEST(PrivatePlacesTest, ACheckoutInTmpStaysInView) { ExpectCheckoutInView("/tmp"); }

TEST(PrivatePlacesTest, ACheckoutInTheHomeStaysInView) {
    if (!HomeIsThere()) GTEST_SKIP() << "the user database gives the user no home folder here";
    ExpectCheckoutInView(DatabaseHome());
}

// The program makes the same places for a command: every tree given in view, the user's runtime
// folder there, private and empty, and the command's status its own.
TEST(InPrivateRuntimeTest, RunsTheCommandWithTheTreesOfACheckoutInTmpInView) {
    const Checkout checkout("/tmp");
    // Held, as the checkout laid out in the child hides a build tree in /tmp.
    const win32::Descriptor program(open(IN_PRIVATE_RUNTIME, O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(program) << IN_PRIVATE_RUNTIME << ": " << std::strerror(errno);
    const ChildOutcome outcome = InChild([&] { return checkout.LayOut(); }, [&] {
        const std::string runtime = RuntimeFolder();
        const char* const command[] = {IN_PRIVATE_RUNTIME, checkout.source.c_str(), checkout.build.c_str(),
                                       checkout.beside.c_str(), "--", "sh", "-c",
                                       "for file in \"$1/README\" \"$2/CMakeCache.txt\" \"$3/CMakeCache.txt\"; do\n"
                                       "  [ \"$(cat \"$file\")\" = \"$file\" ] || exit 1\n"
                                       "done\n"
                                       "[ ! -e \"$4\" ] || exit 2\n"
                                       "[ \"$(stat -c %a \"$5\")\" = 700 ] && [ -z \"$(ls -A \"$5\")\" ] || exit 3\n"
                                       "exit 42",
                                       "sh", checkout.source.c_str(), checkout.build.c_str(), checkout.beside.c_str(),
                                       checkout.elsewhere.c_str(), runtime.c_str(), nullptr};
        fexecve(program.get(), const_cast<char* const*>(command), environ);
        return 126;
    });
    if (!outcome.entry) return SkipOrFail(outcome.entry);
    EXPECT_EQ(outcome.code, 42);
}

}  // namespace
