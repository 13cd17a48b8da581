// Runs a shell command line of the test's own making and collects what it writes to standard output.
#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

inline std::string CommandOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    char chunk[4096];
    while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe))
        output.append(chunk, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return output;
}
