// Saving and restoring through the state interface: the instrument's own
// binary form, and the control ports' values as run last read them. save runs
// on any thread, also while run does; restore never during run.
#include <cstring>

#include "lv2_plugin.h"

namespace {

struct PortValuesVector {
    LV2_Atom_Vector_Body head;
    std::array<float, kNumParams> values;
};

}  // namespace

LV2_State_Status LumivoxLv2::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    const std::span<const uint8_t> bytes = core.saveState();
    constexpr uint32_t kFlags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    const LV2_State_Status stored =
        store(handle, urids.stateKey, bytes.data(), bytes.size(), urids.atomChunk, kFlags);
    if (stored != LV2_STATE_SUCCESS) {
        return stored;
    }
    PortValuesVector ports{{sizeof(float), urids.atomFloat}, {}};
    for (int32_t i = 0; i < kNumParams; ++i) {
        ports.values[i] = lastPortValues[i];
    }
    const LV2_State_Status portsStored =
        store(handle, urids.portsKey, &ports, sizeof(ports), urids.atomVector, kFlags);
    if (portsStored == LV2_STATE_SUCCESS) {
        savePaths(store, handle);
    }
    return portsStored;
}

// The files' paths, for the host to show after a reload: the scale itself
// comes back from the instrument's state, whether or not its file still is
// where it was.
void LumivoxLv2::savePaths(LV2_State_Store_Function store, LV2_State_Handle handle) {
    const std::array<std::string, 2> paths = [this] {
        const std::lock_guard<std::mutex> hold(savedPathsLock);
        return savedPaths;
    }();
    const std::array<LV2_URID, 2> keys{urids.scaleFile, urids.mappingFile};
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!paths[i].empty()) {
            store(handle, keys[i], paths[i].c_str(), paths[i].size() + 1, urids.atomPath,
                  LV2_STATE_IS_POD);
        }
    }
}

void LumivoxLv2::restorePaths(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    const std::array<LV2_URID, 2> keys{urids.scaleFile, urids.mappingFile};
    std::array<std::string, 2> paths;
    for (size_t i = 0; i < keys.size(); ++i) {
        size_t size = 0;
        uint32_t type = 0;
        uint32_t flags = 0;
        const void* saved = retrieve(handle, keys[i], &size, &type, &flags);
        const auto* text = static_cast<const char*>(saved);
        if (text != nullptr && type == urids.atomPath && size > 1 && size <= kMostPathBytes &&
            text[size - 1] == '\0') {
            paths[i] = text;
        }
        filePaths[i].fill('\0');
        std::memcpy(filePaths[i].data(), paths[i].data(), paths[i].size());
    }
    keepPaths(paths[0], paths[1]);
    filesOwed = true;
}

LV2_State_Status LumivoxLv2::restore(LV2_State_Retrieve_Function retrieve,
                                     LV2_State_Handle handle) {
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* saved = retrieve(handle, urids.stateKey, &size, &type, &flags);
    if (saved == nullptr) {
        core.applyState(Instrument::defaultState());  // a state without ours: a new instance's
    } else if (type != urids.atomChunk ||
               !core.restoreState({static_cast<const uint8_t*>(saved), size})) {
        return LV2_STATE_ERR_BAD_TYPE;  // refused whole: nothing changed
    }
    const void* ports = retrieve(handle, urids.portsKey, &size, &type, &flags);
    adoptPortValues(static_cast<const LV2_Atom_Vector_Body*>(ports), static_cast<uint32_t>(size),
                    type);
    restorePaths(retrieve, handle);
    valuesRequested = true;
    return LV2_STATE_SUCCESS;
}

// Hosts set the ports to their saved values after the restore, seen first in
// the next run (or before it). Were those taken as moves, the voice selection
// and the harmonic ports would write the harmonic ports' values over the
// restored voices' levels; so the values that the state says the ports held
// count as already read.
void LumivoxLv2::adoptPortValues(const LV2_Atom_Vector_Body* saved, uint32_t size, LV2_URID type) {
    if (saved != nullptr && type == urids.atomVector && size == sizeof(PortValuesVector) &&
        saved->child_type == urids.atomFloat && saved->child_size == sizeof(float)) {
        PortValuesVector ports{};
        std::memcpy(&ports, saved, sizeof(ports));
        for (int32_t i = 0; i < kNumParams; ++i) {
            lastPortValues[i] = ports.values[i];
        }
        return;
    }
    // A preset, a state from a host that kept no port values, or one saved
    // before Smooth (twelve values): the ports stand where the instrument's
    // values put them.
    for (int32_t i = 0; i < kNumParams; ++i) {
        lastPortValues[i] = lv2_ports::portFromPlain(i, core.paramValue(i));
    }
}
