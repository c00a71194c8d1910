// The render host: loads a module by path, plays the fixed scenarios and
// writes the samples (raw little-endian 32-bit floats) and the texts to files,
// for a script to compare across builds. On Windows it also opens the editor.
// One thread.
#include <cstdio>
#include <cstring>
#include <string>

#include "module_loader.h"
#include "render_scenarios.h"
#if defined(_WIN32)
#include "editor_check.h"
#endif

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

int editorMain(const char* modulePath, const char* screenshotPath) {
#if defined(_WIN32)
    const LoadedModule module = loadModule(modulePath);
    if (module.entry == nullptr) {
        std::fprintf(stderr, "%s: %s\n", modulePath, module.error.c_str());
        return 1;
    }
    const EditorCheck check = checkEditor(module.entry, screenshotPath);
    for (const std::string& note : check.notes) {
        std::printf("%s\n", note.c_str());
    }
    for (const std::string& failure : check.failures) {
        std::fprintf(stderr, "editor check failed: %s\n", failure.c_str());
    }
    return check.failures.empty() ? 0 : 1;
#else
    std::fprintf(stderr, "%s, %s: the editor check runs on Windows only\n", modulePath,
                 screenshotPath);
    return 2;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--editor") == 0) {
        return editorMain(argv[2], argv[3]);
    }
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: %s MODULE SAMPLES.f32 TEXTS.txt\n"
                     "       %s --editor MODULE SCREENSHOT.png\n",
                     argv[0], argv[0]);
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
