// Decodes Windows BMP files (uncompressed 8-bit palette or 24-bit) into
// 32-bit pixels. Pure function, any thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    // Top row first, 0xAARRGGBB, every pixel opaque.
    std::vector<uint32_t> pixels;
};

// False, and the image left empty, for anything it cannot read.
bool decodeBmp(std::span<const uint8_t> file, DecodedImage& image);
