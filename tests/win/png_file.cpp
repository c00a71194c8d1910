/*
 * Builds the whole PNG in memory and then writes it in one go. The pixels are copied into rows
 * that each start with a filter byte, the rows are wrapped in a zlib stream, and header, data and
 * end marker are appended as chunks to one byte vector. The output path is opened only after the
 * size check has passed and the bytes are complete, so rejected arguments leave an existing file
 * as it was.
 */
#include "png_file.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>

namespace {

// The table is built once, on the first call. The value is inverted on entry and again on return,
// so an earlier result passed as crc continues the checksum over the bytes that follow.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1U) : c >> 1U;
            }
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ data[i]) & 0xFFU] ^ (crc >> 8U);
    }
    return ~crc;
}

void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> static_cast<uint32_t>(shift)));
    }
}

// type must point to at least four characters. The length counts the body alone, while the
// checksum covers type and body, which is why start is taken after the length has been written.
void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    putBigEndian(out, static_cast<uint32_t>(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    putBigEndian(out, crc32(&out[start], out.size() - start));
}

// A zlib stream of stored blocks: no compression, only framing and checksum.
std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& data) {
    // A stored block has a 16-bit length, so longer data is split: 70000 bytes become blocks of
    // 65535 and 4465, with only the second marked as last.
    constexpr size_t kMaxStored = 65535;
    std::vector<uint8_t> out{0x78, 0x01};
    size_t offset = 0;
    // The body runs at least once, so empty data still gives the final block that ends the stream.
    do {
        const size_t length = std::min(kMaxStored, data.size() - offset);
        const bool last = offset + length == data.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<uint8_t>(length & 0xFFU));
        out.push_back(static_cast<uint8_t>(length >> 8U));
        out.push_back(static_cast<uint8_t>(~length & 0xFFU));
        out.push_back(static_cast<uint8_t>((~length >> 8U) & 0xFFU));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(offset),
                   data.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
    } while (offset < data.size());
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t byte : data) {
        // Adler-32: reducing both sums at each byte keeps them within 16 bits, so they can be
        // packed into one word below.
        a = (a + byte) % 65521U;
        b = (b + a) % 65521U;
    }
    putBigEndian(out, (b << 16U) | a);
    return out;
}

}  // namespace

bool writePng(const std::string& path, int32_t width, int32_t height,
              const std::vector<uint8_t>& rgb) {
    const auto w = static_cast<size_t>(width);
    const auto h = static_cast<size_t>(height);
    if (width <= 0 || height <= 0 || rgb.size() != w * h * 3) {
        return false;
    }
    std::vector<uint8_t> rows;
    rows.reserve(h * (w * 3 + 1));
    for (size_t y = 0; y < h; ++y) {
        rows.push_back(0);  // filter: none
        rows.insert(rows.end(), rgb.begin() + static_cast<std::ptrdiff_t>(y * w * 3),
                    rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * w * 3));
    }
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace

    std::vector<uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", zlibStored(rows));
    putChunk(file, "IEND", {});

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    // The file is closed even after a short write, and the result of fclose counts too, because
    // buffered bytes may fail only when they are flushed.
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}
