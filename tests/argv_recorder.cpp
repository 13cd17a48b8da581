// A program for tests to start: it writes its arguments, each followed by a NUL byte, to the file
// named by ARGV_RECORD (through a temporary name, so the file appears whole).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    const char* record = std::getenv("ARGV_RECORD");
    if (record == nullptr) return 2;
    // Each start gets a file of its own: <record>.<pid>.
    std::string path = std::string(record) + "." + std::to_string(static_cast<long>(getpid()));
    std::string part = path + ".part";
    FILE* file = std::fopen(part.c_str(), "wb");
    if (file == nullptr) return 2;
    for (int i = 0; i < argc; ++i) std::fwrite(argv[i], 1, std::string(argv[i]).size() + 1, file);
    std::fclose(file);
    return std::rename(part.c_str(), path.c_str()) == 0 ? 0 : 2;
}
