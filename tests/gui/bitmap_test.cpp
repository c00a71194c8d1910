// The editor's bitmaps as the module embeds them: ids, sizes, pixel formats
// and the colours they are meant to show; and a BMP reader that refuses what
// it cannot read.
#include <gtest/gtest.h>

#include <vector>

#include "bitmap.h"
#include "bmp_reader.h"
#include "embedded_bitmaps.h"
#include "resource_registry.h"

namespace {

uint16_t bitsPerPixel(std::span<const uint8_t> file) {
    return static_cast<uint16_t>(file[28] | (file[29] << 8));
}

uint32_t rgbAt(const CBitmap& bitmap, int x, int y) {
    return bitmap.opaquePixels()[y * bitmap.getWidth() + x] & 0xFFFFFFU;
}

class EmbeddedBitmaps : public testing::Test {
protected:
    void SetUp() override { registerEditorBitmaps(); }
};

}  // namespace

TEST_F(EmbeddedBitmaps, HaveTheirSizesAndPixelFormats) {
    struct Expected {
        int32_t id;
        int32_t width;
        int32_t height;
        uint16_t bits;
    };
    for (const Expected& e : std::vector<Expected>{{129, 160, 16, 8},
                                                   {130, 12, 14, 8},
                                                   {131, 160, 16, 8},
                                                   {132, 12, 14, 8},
                                                   {133, 30, 30, 24}}) {
        SCOPED_TRACE(e.id);
        const std::span<const uint8_t> file = findResource(e.id);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(bitsPerPixel(file), e.bits);
        auto* bitmap = new CBitmap(e.id);
        EXPECT_EQ(bitmap->getWidth(), e.width);
        EXPECT_EQ(bitmap->getHeight(), e.height);
        bitmap->forget();
    }
}

TEST_F(EmbeddedBitmaps, ShowTheColoursOfTheirLooks) {
    auto* track = new CBitmap(129);
    EXPECT_EQ(rgbAt(*track, 80, 12), 0x181818U);  // near-black body
    EXPECT_GT(rgbAt(*track, 80, 0), 0x404040U);   // lighter top edge
    track->forget();

    auto* readOnlyHandle = new CBitmap(132);
    EXPECT_EQ(rgbAt(*readOnlyHandle, 5, 2), 0x66CC33U);  // the green bar
    EXPECT_EQ(rgbAt(*readOnlyHandle, 0, 6), 0x5C5C5CU);  // the grey line across
    EXPECT_EQ(rgbAt(*readOnlyHandle, 0, 2), 0x000000U);
    readOnlyHandle->forget();

    auto* handle = new CBitmap(130);
    // Light bands on the left, dark on the right; white corners are see-through.
    EXPECT_GT(rgbAt(*handle, 1, 7) & 0xFF, rgbAt(*handle, 10, 7) & 0xFF);
    EXPECT_EQ(handle->whiteKeyedPixels()[0], 0U);
    EXPECT_EQ(handle->whiteKeyedPixels()[7 * 12 + 1], handle->opaquePixels()[7 * 12 + 1]);
    handle->forget();

    auto* faces = new CBitmap(133);
    EXPECT_EQ(rgbAt(*faces, 0, 0), 0xE6E6E6U);    // raised: light upper-left
    EXPECT_EQ(rgbAt(*faces, 29, 14), 0x000000U);  // raised: dark lower-right
    EXPECT_EQ(rgbAt(*faces, 0, 15), 0x000000U);   // sunken: swapped
    EXPECT_EQ(rgbAt(*faces, 29, 29), 0xE6E6E6U);
    faces->forget();
}

TEST(BmpReader, RefusesWhatItCannotRead) {
    registerEditorBitmaps();
    const std::span<const uint8_t> good = findResource(129);
    DecodedImage image;
    ASSERT_TRUE(decodeBmp(good, image));

    std::vector<std::vector<uint8_t>> bad;
    bad.emplace_back();                                 // empty
    bad.emplace_back(good.begin(), good.begin() + 60);  // header only
    bad.emplace_back(good.begin(), good.end() - 1);     // one byte short
    bad.emplace_back(good.begin(), good.end());
    bad.back()[0] = 'X';  // no signature
    bad.emplace_back(good.begin(), good.end());
    bad.back()[28] = 4;  // 4-bit pixels
    bad.emplace_back(good.begin(), good.end());
    bad.back()[30] = 1;  // compressed
    bad.emplace_back(good.begin(), good.end());
    bad.back()[good.size() - 1] = 0xFF;  // index past the palette
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(decodeBmp(bad[i], image));
        EXPECT_EQ(image.width, 0);
        EXPECT_TRUE(image.pixels.empty());
    }
}

TEST(CBitmapLoading, AnUnknownIdGivesAnEmptyBitmapThatIsSafeToUse) {
    auto* missing = new CBitmap(4242);
    EXPECT_FALSE(missing->isLoaded());
    EXPECT_EQ(missing->getWidth(), 0);
    missing->forget();
}
