// The image part of the upload: the bytes of the image file as opened at the start of the upload,
// never whatever its name holds by the time libcurl sends them.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include <curl/curl.h>

// libcurl keeps the part's address for its callbacks, so it stays where it was made.
class ImagePart {
public:
    ImagePart() = default;
    ImagePart(const ImagePart&) = delete;
    ImagePart& operator=(const ImagePart&) = delete;

    // Opens the image (path in Windows form) through the platform layer, which opens a temporary
    // file's name only while it holds the file made. false when there is nothing to read.
    bool Open(const char* pszImagePath);
    // Adds the part to the form as libcurl forms a file part: the file's base name and the type
    // application/octet-stream; the bytes are read from the open file while the request is sent.
    // false when the part cannot be built.
    bool AddTo(curl_mime* pForm, const char* pszName);

private:
    static std::size_t Read(char* pBuffer, std::size_t nSize, std::size_t nCount, void* pPart);
    static int Seek(void* pPart, curl_off_t nOffset, int nOrigin);

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::string m_strFileName;
    curl_off_t m_nSize = 0;
    curl_off_t m_nLeft = 0;  // bytes of the part still to be read for the current request
};
