// in-private-runtime <tree>... -- <command> [args...]
// Runs the command in private places of its own (private_places_steps.h): every place of the
// single-instance lock an empty file system, the user's runtime folder made private, the trees
// given (absolute paths: the source and the build tree) in view. The lock of every program it
// starts is then apart from any other on the machine, and nothing it puts in /tmp outlives it.
// Exits with the command's status, else 77 where the machine refuses the namespace, 125 where the
// places could not be made, 126 or 127 where the command could not be run, 2 on wrong use.
#include "private_places_steps.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWrongUse = 2;
constexpr int kRefused = 77;
constexpr int kNotMade = 125;

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> trees;
    int command = 1;
    for (; command < argc && std::strcmp(argv[command], "--") != 0; ++command) {
        if (argv[command][0] != '/') {
            std::fprintf(stderr, "in-private-runtime: %s: a tree is given by its absolute path\n", argv[command]);
            return kWrongUse;
        }
        trees.emplace_back(argv[command]);
    }
    if (++command >= argc) {
        std::fprintf(stderr, "usage: in-private-runtime <tree>... -- <command> [args...]\n");
        return kWrongUse;
    }
    if (const Entry entry = EnterPrivatePlaces(true, trees); !entry) {
        std::fprintf(stderr, "in-private-runtime: no private places: %s\n", entry.failure.c_str());
        return entry.refused ? kRefused : kNotMade;
    }
    execvp(argv[command], argv + command);
    const int error = errno;
    std::fprintf(stderr, "in-private-runtime: %s: %s\n", argv[command], std::strerror(error));
    return error == ENOENT ? 127 : 126;
}
