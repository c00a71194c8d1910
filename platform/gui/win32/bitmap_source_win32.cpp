// Bitmap resources from the module's resource section, found through the
// module handle that DllMain kept. UI thread.
#include <windows.h>

#include <cstddef>
#include <cstring>

#include "bitmap_source.h"
#include "module_instance.h"

namespace {

constexpr size_t kFileHeaderSize = 14;

void putLe32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace

std::vector<uint8_t> bitmapResourceFile(int32_t resourceId) {
    HINSTANCE module = moduleInstance();
    HRSRC found =
        FindResourceA(module, MAKEINTRESOURCEA(resourceId), MAKEINTRESOURCEA(2));  // RT_BITMAP
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const auto* dib =
        loaded != nullptr ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    const DWORD dibSize = found != nullptr ? SizeofResource(module, found) : 0;
    if (dib == nullptr || dibSize < sizeof(BITMAPINFOHEADER)) {
        return {};
    }
    // The resource is the bitmap without its file header; the header says
    // where the pixels start, after the info header, masks and palette.
    BITMAPINFOHEADER info{};
    std::memcpy(&info, dib, sizeof info);
    size_t paletteEntries = info.biClrUsed;
    if (paletteEntries == 0 && info.biBitCount <= 8) {
        paletteEntries = size_t{1} << info.biBitCount;
    }
    const size_t masks = info.biCompression == BI_BITFIELDS && info.biSize == sizeof info ? 12 : 0;
    const size_t pixelOffset = kFileHeaderSize + info.biSize + masks + 4 * paletteEntries;

    std::vector<uint8_t> file(kFileHeaderSize + dibSize);
    file[0] = 'B';
    file[1] = 'M';
    putLe32(file, 2, static_cast<uint32_t>(file.size()));
    putLe32(file, 10, static_cast<uint32_t>(pixelOffset));
    std::memcpy(&file[kFileHeaderSize], dib, dibSize);
    return file;
}
