// Loading and sharing of bitmaps; UI thread.
#include "bitmap.h"

#include "bitmap_source.h"
#include "bmp_reader.h"

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFU;

}  // namespace

CBitmap::CBitmap(int32_t resourceId) {
    DecodedImage image;
    if (!decodeBmp(bitmapResourceFile(resourceId), image)) {
        return;
    }
    width = image.width;
    height = image.height;
    pixels = std::move(image.pixels);
    keyedPixels = pixels;
    for (uint32_t& pixel : keyedPixels) {
        if (pixel == kOpaqueWhite) {
            pixel = 0;
        }
    }
}

void CBitmap::forget() {
    if (--references == 0) {
        delete this;
    }
}
