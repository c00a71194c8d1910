// BMP decoding for the embedded bitmaps; any thread.
#include "bmp_reader.h"

#include <cstddef>

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr int32_t kMaxSide = 4096;

uint32_t readLe(std::span<const uint8_t> bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    }
    return value;
}

uint32_t opaque(uint8_t red, uint8_t green, uint8_t blue) {
    return 0xFF000000U | (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) |
           blue;
}

}  // namespace

bool decodeBmp(std::span<const uint8_t> file, DecodedImage& image) {
    image = {};
    if (file.size() < kFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M') {
        return false;
    }
    const size_t pixelOffset = readLe(file, 10, 4);
    const size_t infoSize = readLe(file, 14, 4);
    const auto width = static_cast<int32_t>(readLe(file, 18, 4));
    const auto rawHeight = static_cast<int32_t>(readLe(file, 22, 4));
    const uint32_t bitsPerPixel = readLe(file, 28, 2);
    const uint32_t compression = readLe(file, 30, 4);
    uint32_t paletteSize = readLe(file, 46, 4);
    const bool bottomUp = rawHeight > 0;
    const int32_t height = bottomUp ? rawHeight : -rawHeight;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || compression != 0 ||
        infoSize < kInfoHeaderSize || (bitsPerPixel != 8 && bitsPerPixel != 24)) {
        return false;
    }
    if (bitsPerPixel == 8 && paletteSize == 0) {
        paletteSize = 256;
    }
    const size_t paletteAt = kFileHeaderSize + infoSize;
    if (bitsPerPixel == 8 &&
        (paletteSize > 256 || paletteAt + 4 * size_t{paletteSize} > file.size())) {
        return false;
    }
    const size_t rowBytes = ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4;
    if (pixelOffset + rowBytes * static_cast<size_t>(height) > file.size()) {
        return false;
    }

    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        const int32_t fileRow = bottomUp ? height - 1 - y : y;
        const size_t rowAt = pixelOffset + rowBytes * static_cast<size_t>(fileRow);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            if (bitsPerPixel == 24) {
                const size_t at = rowAt + 3 * static_cast<size_t>(x);
                pixel = opaque(file[at + 2], file[at + 1], file[at]);
            } else {
                const uint32_t index = file[rowAt + static_cast<size_t>(x)];
                if (index >= paletteSize) {
                    image = {};
                    return false;
                }
                const size_t at = paletteAt + 4 * size_t{index};
                pixel = opaque(file[at + 2], file[at + 1], file[at]);
            }
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                         static_cast<size_t>(x)] = pixel;
        }
    }
    return true;
}
