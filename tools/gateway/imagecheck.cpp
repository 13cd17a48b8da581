/*
 * Checks an uploaded configuration image and unpacks it. The image is a 20-byte header of five
 * little-endian words (magic, header word, packed length, checksum, unpacked length) followed by a
 * zlib stream. Each header field is checked in turn, and the first failure sets the reason.
 * Inflater then unpacks the stream under the header's unpacked length as a limit, and the result
 * must match that length exactly.
 */
#include "imagecheck.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

#include "cksum.h"

namespace {

constexpr std::size_t kHeaderSize = 20;
constexpr std::uint32_t kHeaderWord = 0x300;
constexpr std::uint32_t kMaxPackedLength = 0xFFE0;

// The byte at `offset` is the least significant: bytes 00 03 00 00 give 0x300.
std::uint32_t ReadLittleEndian(const std::string& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// Owns one zlib inflate stream, initialized on construction and ended on destruction, so it cannot
// be copied.
class Inflater {
public:
    Inflater() { m_bReady = inflateInit(&m_stream) == Z_OK; }
    ~Inflater()
    {
        if (m_bReady)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Inflates the whole input; false unless it is exactly one complete stream.
    bool Run(const unsigned char* pInput, std::uint32_t nInput, std::uint32_t nLimit, std::string& output,
             std::string& reason)
    {
        if (!m_bReady) {
            reason = "zlib cannot start";
            return false;
        }
        m_stream.next_in = const_cast<unsigned char*>(pInput);
        m_stream.avail_in = nInput;
        unsigned char chunk[16384];
        int rc = Z_OK;
        // Inflates 16384 bytes at a time until inflate returns something other than Z_OK.
        while (rc == Z_OK) {
            m_stream.next_out = chunk;
            m_stream.avail_out = sizeof(chunk);
            rc = inflate(&m_stream, Z_NO_FLUSH);
            output.append(reinterpret_cast<const char*>(chunk), sizeof(chunk) - m_stream.avail_out);
            // Checked after each chunk, so a stream that unpacks to far more than announced stops
            // once it passes the limit.
            if (output.size() > nLimit) {
                reason = "zlib stream unpacks to more than the unpacked length";
                return false;
            }
        }
        // Z_BUF_ERROR here means inflate could make no progress: the input ran out before the
        // stream ended.
        if (rc != Z_STREAM_END) {
            reason = rc == Z_BUF_ERROR ? "zlib stream truncated" : "zlib stream corrupt";
            return false;
        }
        // A complete stream with input left over is refused, so the packed bytes must hold exactly
        // one stream.
        if (m_stream.avail_in != 0) {
            reason = "bytes follow the zlib stream";
            return false;
        }
        return true;
    }

private:
    z_stream m_stream{};
    bool m_bReady = false;
};

}  // namespace

bool UnpackConfigImage(const std::string& image, std::string& document, std::string& reason)
{
    if (image.size() < kHeaderSize) {
        reason = "shorter than the header";
        return false;
    }
    if (image.compare(0, 4, "LMMC") != 0) {
        reason = "wrong magic";
        return false;
    }
    if (ReadLittleEndian(image, 4) != kHeaderWord) {
        reason = "wrong header word";
        return false;
    }
    const std::uint32_t nPacked = ReadLittleEndian(image, 8);
    // The packed length must equal exactly the number of bytes after the header.
    if (nPacked != image.size() - kHeaderSize) {
        reason = "packed length " + std::to_string(nPacked) + " but " + std::to_string(image.size() - kHeaderSize) +
                 " bytes follow the header";
        return false;
    }
    if (nPacked > kMaxPackedLength) {
        reason = "packed length above " + std::to_string(kMaxPackedLength);
        return false;
    }
    const auto* pPacked = reinterpret_cast<const unsigned char*>(image.data()) + kHeaderSize;
    // The checksum covers only the packed bytes, not the header.
    if (CksumBuffer(pPacked, nPacked) != ReadLittleEndian(image, 12)) {
        reason = "checksum mismatch";
        return false;
    }
    const std::uint32_t nUnpacked = ReadLittleEndian(image, 16);
    std::string unpacked;
    if (!Inflater().Run(pPacked, nPacked, nUnpacked, unpacked, reason))
        return false;
    // The limit in Run only catches output that is too long; a shorter result is caught here.
    if (unpacked.size() != nUnpacked) {
        reason = "zlib stream unpacks to " + std::to_string(unpacked.size()) + " bytes, header says " +
                 std::to_string(nUnpacked);
        return false;
    }
    document = std::move(unpacked);
    return true;
}
