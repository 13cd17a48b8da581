#include "XmlDocument.h"

#include "win32/crt.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string ByteCount(long long count)
{
    return std::to_string(count) + " bytes";
}

void SetError(std::string* result, int error)
{
    if (result)
        *result = std::strerror(error);
}

}  // namespace

bool ReadFileText(const char* path, std::string& text, std::string* result)
{
    File file(win32::fopen(path, "rb"));
    if (!file) {
        SetError(result, errno);
        return false;
    }
    std::fseek(file.get(), 0, SEEK_END);
    long size = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);
    if (size < 0)
        size = 0;
    // Offsets into the text are ints.
    if (size > INT_MAX - 1) {
        SetError(result, EFBIG);
        return false;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (size) {
        // A short read keeps only what arrived rather than bytes never read.
        bytes.resize(std::fread(&bytes[0], 1, bytes.size(), file.get()));
        // A read that failed part way would pass a cut document off as the whole one.
        if (std::ferror(file.get())) {
            SetError(result, errno);
            return false;
        }
    }
    text.swap(bytes);
    if (result)
        *result = ByteCount(static_cast<long long>(text.size()));
    return true;
}

bool WriteFileText(const char* path, const std::string& text, std::string* result)
{
    File file(win32::fopen(path, "wb"));
    if (!file) {
        SetError(result, errno);
        return false;
    }
    bool written = true;
    if (!text.empty()) {
        // Flushed here, so that a full disk shows as a failed write and not at the unchecked close.
        written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() && std::fflush(file.get()) == 0;
    }
    if (result)
        *result = written ? ByteCount(static_cast<long long>(text.size())) : std::strerror(errno);
    return written;
}

bool XmlDocument::SetDocumentText(const char* text)
{
    documentText = text ? text : "";
    resultText.clear();
    return ParseDocument();
}

bool XmlDocument::LoadFile(const char* path)
{
    if (!ReadFileText(path, documentText, &resultText))
        return false;
    return ParseDocument();
}

bool XmlDocument::SaveFile(const char* path)
{
    return WriteFileText(path, documentText, &resultText);
}
