// An image loaded by resource id and shared by reference count between the
// editor and the controls that draw it. UI thread only.
#pragma once

#include <cstdint>
#include <vector>

class CBitmap {
public:
    // Starts with one reference, the creator's. A missing or unreadable
    // resource gives an empty 0 x 0 bitmap that draws nothing.
    explicit CBitmap(int32_t resourceId);
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    void remember() { ++references; }
    // Drops one reference; the last one deletes the bitmap.
    void forget();

    [[nodiscard]] int32_t getWidth() const { return width; }
    [[nodiscard]] int32_t getHeight() const { return height; }
    [[nodiscard]] bool isLoaded() const { return width > 0; }

    // Premultiplied 0xAARRGGBB, top row first, width * height pixels.
    [[nodiscard]] const uint32_t* opaquePixels() const { return pixels.data(); }
    // The same with pure white made fully transparent.
    [[nodiscard]] const uint32_t* whiteKeyedPixels() const { return keyedPixels.data(); }

private:
    ~CBitmap() = default;

    int32_t width = 0;
    int32_t height = 0;
    int32_t references = 1;
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> keyedPixels;
};
