// Fixed table of embedded resources; UI thread.
#include "resource_registry.h"

#include <array>

namespace {

struct Entry {
    int32_t id = 0;
    std::span<const uint8_t> bytes;
};

constexpr size_t kMaxResources = 64;

struct Registry {
    std::array<Entry, kMaxResources> entries{};
    size_t count = 0;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

void registerResource(int32_t id, std::span<const uint8_t> bytes) {
    Registry& r = registry();
    if (!findResource(id).empty() || r.count == kMaxResources || bytes.empty()) {
        return;
    }
    r.entries[r.count++] = {id, bytes};
}

std::span<const uint8_t> findResource(int32_t id) {
    const Registry& r = registry();
    for (size_t i = 0; i < r.count; ++i) {
        if (r.entries[i].id == id) {
            return r.entries[i].bytes;
        }
    }
    return {};
}
