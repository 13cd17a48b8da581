#include "imagepart.h"

#include <algorithm>

#include "win32/crt.h"
#include "win32/path.h"

bool ImagePart::Open(const char* pszImagePath)
{
    m_file.reset(win32::fopen(pszImagePath, "rb"));
    if (!m_file || std::fseek(m_file.get(), 0, SEEK_END) != 0)
        return false;
    const long nSize = std::ftell(m_file.get());
    if (nSize < 0 || std::fseek(m_file.get(), 0, SEEK_SET) != 0)
        return false;
    m_nSize = m_nLeft = nSize;
    const std::string strPath = win32::ToPosixPath(pszImagePath);
    m_strFileName = strPath.substr(strPath.rfind('/') + 1);
    return true;
}

bool ImagePart::AddTo(curl_mime* pForm, const char* pszName)
{
    curl_mimepart* pPart = curl_mime_addpart(pForm);
    return pPart && curl_mime_name(pPart, pszName) == CURLE_OK &&
           curl_mime_filename(pPart, m_strFileName.c_str()) == CURLE_OK &&
           curl_mime_type(pPart, "application/octet-stream") == CURLE_OK &&
           curl_mime_data_cb(pPart, m_nSize, Read, Seek, nullptr, this) == CURLE_OK;
}

// No more than the length the request announced; a file that ends before it, or cannot be read,
// ends the transfer rather than sending a cut image.
std::size_t ImagePart::Read(char* pBuffer, std::size_t nSize, std::size_t nCount, void* pPart)
{
    ImagePart& part = *static_cast<ImagePart*>(pPart);
    const std::size_t nWanted =
        static_cast<std::size_t>(std::min<curl_off_t>(part.m_nLeft, static_cast<curl_off_t>(nSize * nCount)));
    if (nWanted == 0)
        return 0;
    const std::size_t nRead = std::fread(pBuffer, 1, nWanted, part.m_file.get());
    if (nRead == 0)
        return CURL_READFUNC_ABORT;
    part.m_nLeft -= static_cast<curl_off_t>(nRead);
    return nRead;
}

// libcurl rewinds the part to send the request once more, on a fresh connection.
int ImagePart::Seek(void* pPart, curl_off_t nOffset, int nOrigin)
{
    ImagePart& part = *static_cast<ImagePart*>(pPart);
    if (nOffset != 0 || nOrigin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    if (std::fseek(part.m_file.get(), 0, SEEK_SET) != 0)
        return CURL_SEEKFUNC_FAIL;
    part.m_nLeft = part.m_nSize;
    return CURL_SEEKFUNC_OK;
}
