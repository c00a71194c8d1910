// Where CBitmap finds the BMP file of a resource id: the registry of embedded
// resources, or on Windows the module's own BITMAP resources. UI thread.
#pragma once

#include <cstdint>
#include <vector>

// A complete BMP file; empty when there is no resource of that id.
std::vector<uint8_t> bitmapResourceFile(int32_t resourceId);
