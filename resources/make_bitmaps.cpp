// Draws the editor's five bitmaps and writes them as Windows BMP files:
// 129 slider track, 130 slider handle, 131 read-only track, 132 read-only
// handle (all 8-bit palette), 133 the two faces of the on/off button (24-bit).
// A build-time tool: run as `make_bitmaps DIR`, it writes DIR/bitmap129.bmp and so on.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

using Painter = std::function<Rgb(int x, int y)>;

void putLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void putHeaders(std::vector<uint8_t>& out, int width, int height, int bits, uint32_t paletteSize,
                uint32_t rowBytes) {
    const uint32_t pixelOffset = 14 + 40 + 4 * paletteSize;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    out.push_back('B');
    out.push_back('M');
    putLe(out, pixelOffset + imageBytes, 4);
    putLe(out, 0, 4);
    putLe(out, pixelOffset, 4);
    putLe(out, 40, 4);
    putLe(out, static_cast<uint32_t>(width), 4);
    putLe(out, static_cast<uint32_t>(height), 4);  // positive: bottom row first
    putLe(out, 1, 2);
    putLe(out, static_cast<uint32_t>(bits), 2);
    putLe(out, 0, 4);  // no compression
    putLe(out, imageBytes, 4);
    putLe(out, 2835, 4);  // 72 dpi
    putLe(out, 2835, 4);
    putLe(out, paletteSize, 4);
    putLe(out, paletteSize, 4);
}

std::vector<uint8_t> paletteBmp(int width, int height, const Painter& paint) {
    std::vector<Rgb> palette;
    std::vector<uint8_t> indices;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb colour = paint(x, y);
            size_t index = 0;
            while (index < palette.size() && !(palette[index] == colour)) {
                ++index;
            }
            if (index == palette.size()) {
                palette.push_back(colour);
            }
            indices.push_back(static_cast<uint8_t>(index));
        }
    }
    const auto rowBytes = static_cast<uint32_t>((width + 3) / 4 * 4);
    std::vector<uint8_t> out;
    putHeaders(out, width, height, 8, static_cast<uint32_t>(palette.size()), rowBytes);
    for (const Rgb& c : palette) {
        out.insert(out.end(), {c.b, c.g, c.r, 0});
    }
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            out.push_back(indices[static_cast<size_t>(y) * static_cast<size_t>(width) +
                                  static_cast<size_t>(x)]);
        }
        for (auto pad = static_cast<uint32_t>(width); pad < rowBytes; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}

std::vector<uint8_t> trueColourBmp(int width, int height, const Painter& paint) {
    const auto rowBytes = static_cast<uint32_t>((width * 3 + 3) / 4 * 4);
    std::vector<uint8_t> out;
    putHeaders(out, width, height, 24, 0, rowBytes);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = paint(x, y);
            out.insert(out.end(), {c.b, c.g, c.r});
        }
        for (auto pad = static_cast<uint32_t>(width * 3); pad < rowBytes; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}

Rgb grey(int level) {
    const auto v = static_cast<uint8_t>(level);
    return {v, v, v};
}

constexpr Rgb kTrackBody{24, 24, 24};
constexpr Rgb kWhite{255, 255, 255};  // the handle's see-through colour

Rgb track(int x, int y) {
    if (y == 0) {
        return grey(96);  // lit top edge
    }
    if (y == 1) {
        return grey(56);
    }
    if (x >= 4 && x < 156) {
        if (y == 7) {
            return grey(6);  // the groove
        }
        if (y == 8) {
            return grey(44);  // its lower lip catches the light
        }
    }
    return kTrackBody;
}

Rgb handle(int x, int y) {
    const bool corner = (x == 0 || x == 11) && (y == 0 || y == 13);
    if (corner) {
        return kWhite;
    }
    // Upright bands from light on the left to dark on the right.
    return grey(232 - 13 * x);
}

Rgb readOnlyTrack(int /*x*/, int y) { return y == 7 || y == 8 ? grey(127) : grey(0); }

Rgb readOnlyHandle(int x, int y) {
    if (y == 6 || y == 7) {
        return grey(92);
    }
    return x >= 3 && x < 9 ? Rgb{102, 204, 51} : grey(0);
}

// Raised face on top, sunken face below: the sunken one swaps the edge colours.
// Edges are two pixels wide and meet on the diagonal at the other two corners.
Rgb buttonFaces(int x, int y) {
    constexpr int kFaceHeight = 15;
    constexpr int kWidth = 30;
    const bool sunken = y >= kFaceHeight;
    const int fy = sunken ? y - kFaceHeight : y;
    const bool bottomEdge = fy >= kFaceHeight - 2 && x >= kFaceHeight - 1 - fy;
    const bool rightEdge = x >= kWidth - 2 && fy >= kWidth - 1 - x;
    const bool upperLeftEdge = fy < 2 || x < 2;
    const Rgb light = grey(230);
    const Rgb dark = grey(0);
    if (bottomEdge || rightEdge) {
        return sunken ? light : dark;
    }
    if (upperLeftEdge) {
        return sunken ? dark : light;
    }
    return sunken ? grey(140) : grey(168);
}

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bitmaps OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok = write(dir + "/bitmap129.bmp", paletteBmp(160, 16, track)) &&
                    write(dir + "/bitmap130.bmp", paletteBmp(12, 14, handle)) &&
                    write(dir + "/bitmap131.bmp", paletteBmp(160, 16, readOnlyTrack)) &&
                    write(dir + "/bitmap132.bmp", paletteBmp(12, 14, readOnlyHandle)) &&
                    write(dir + "/bitmap133.bmp", trueColourBmp(30, 30, buttonFaces));
    if (!ok) {
        std::fprintf(stderr, "make_bitmaps: cannot write to %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
