// Bitmap resources from the registry of embedded resources; UI thread.
#include "bitmap_source.h"

#include "resource_registry.h"

std::vector<uint8_t> bitmapResourceFile(int32_t resourceId) {
    const auto bytes = findResource(resourceId);
    return {bytes.begin(), bytes.end()};
}
