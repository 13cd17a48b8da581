// What is written into a pipe until its last writer closes it.
#pragma once

#include <unistd.h>

#include <string>

// The reading end is closed then.
inline std::string ReadToTheEnd(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    return text;
}
