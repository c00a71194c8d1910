// The render host: loads a module by path, plays the fixed scenarios and
// writes the samples (raw little-endian 32-bit floats) and the texts to files,
// for a script to compare across builds. One thread.
#include <cstdio>
#include <string>

#include "module_loader.h"
#include "render_scenarios.h"

namespace {

// Binary mode: on Windows a text stream would turn every newline into two bytes.
bool writeFile(const std::string& path, const void* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s MODULE SAMPLES.f32 TEXTS.txt\n", argv[0]);
        return 2;
    }
    const LoadedModule module = loadModule(argv[1]);
    if (module.entry == nullptr) {
        std::fprintf(stderr, "%s: %s\n", argv[1], module.error.c_str());
        return 1;
    }
    const RenderResult result = renderScenarios(module.entry);
    if (!writeFile(argv[2], result.samples.data(), result.samples.size() * sizeof(float)) ||
        !writeFile(argv[3], result.texts.data(), result.texts.size())) {
        std::fprintf(stderr, "cannot write the results\n");
        return 1;
    }
    for (const std::string& failure : result.failures) {
        std::fprintf(stderr, "scenario failed: %s\n", failure.c_str());
    }
    std::printf("%zu values rendered, %zu scenario failures\n", result.samples.size(),
                result.failures.size());
    return result.failures.empty() ? 0 : 1;
}
