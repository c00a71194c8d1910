// Writes 8-bit RGB pixels as a PNG file, uncompressed (stored deflate blocks),
// so that screenshots need no image library. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgb holds width * height * 3 bytes, rows from the top.
bool writePng(const std::string& path, int32_t width, int32_t height,
              const std::vector<uint8_t>& rgb);
