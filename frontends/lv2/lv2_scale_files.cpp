// The Scala files as LV2 file properties: run takes a patch:Set of the scale
// or the mapping and schedules it with the host's worker (nothing allocated
// or read there); work, on the worker's thread, reads the file and loads it
// into the instrument, which refuses a bad one and keeps what it had.
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <string>

#include <lv2/atom/util.h>

#include "lv2_plugin.h"
#include "scala_files.h"

namespace {

// What run hands to the worker, and the worker's answer once the file
// loaded: which file, then its path with its NUL (an empty path: none).
enum class FileKind : uint32_t { kScale = 1, kMapping = 2 };
constexpr uint32_t kMostPathBytes = LumivoxLv2::kMostPathBytes;

struct FileMessage {
    FileKind kind;
    char path[kMostPathBytes];
};

std::string readLimited(const std::string& path, size_t limit, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    std::string text(limit + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    ok = static_cast<bool>(in) || in.eof();
    text.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    ok = ok && !text.empty();
    return text;
}

LV2_Worker_Status answer(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                         FileKind kind, const std::string& path) {
    FileMessage file{kind, {}};
    const size_t length = std::min<size_t>(path.size(), kMostPathBytes - 1);
    std::memcpy(file.path, path.data(), length);
    if (respond != nullptr) {
        respond(handle, static_cast<uint32_t>(sizeof(file.kind) + length + 1), &file);
    }
    return LV2_WORKER_SUCCESS;
}

}  // namespace

void LumivoxLv2::takeFileSet(const LV2_Atom_Object& message) {
    const LV2_Atom* property = nullptr;
    const LV2_Atom* value = nullptr;
    lv2_atom_object_get(&message, urids.patchProperty, &property, urids.patchValue, &value, 0);
    if (schedule == nullptr || property == nullptr || value == nullptr ||
        property->type != urids.atomUrid || value->type != urids.atomPath || value->size == 0 ||
        value->size > kMostPathBytes) {
        return;
    }
    const LV2_URID which = reinterpret_cast<const LV2_Atom_URID*>(property)->body;
    if (which != urids.scaleFile && which != urids.mappingFile) {
        return;
    }
    FileMessage file{which == urids.scaleFile ? FileKind::kScale : FileKind::kMapping, {}};
    std::memcpy(file.path, LV2_ATOM_BODY_CONST(value), value->size);
    file.path[value->size - 1] = '\0';
    schedule->schedule_work(schedule->handle,
                            static_cast<uint32_t>(sizeof(file.kind) + value->size), &file);
}

LV2_Worker_Status LumivoxLv2::work(LV2_Worker_Respond_Function respond,
                                   LV2_Worker_Respond_Handle handle, uint32_t size,
                                   const void* data) {
    FileMessage file{};
    if (data == nullptr || size <= sizeof(file.kind) || size > sizeof(file)) {
        return LV2_WORKER_ERR_UNKNOWN;
    }
    std::memcpy(&file, data, size);
    file.path[sizeof(file.path) - 1] = '\0';
    const std::string path(file.path);
    bool ok = false;
    if (file.kind == FileKind::kScale) {
        const std::string scale = readLimited(path, scala::kMaxScaleBytes, ok);
        if (!ok) {
            return LV2_WORKER_ERR_UNKNOWN;
        }
        // A mapping of the same name beside the scale is its mapping.
        const size_t dot = path.rfind('.');
        const std::string kbmPath =
            (dot == std::string::npos ? path : path.substr(0, dot)) + ".kbm";
        bool mapped = false;
        const std::string mapping = readLimited(kbmPath, scala::kMaxMappingBytes, mapped);
        if (core.loadScale(scale, mapped ? mapping : std::string{})) {
            return LV2_WORKER_ERR_UNKNOWN;
        }
        keepPaths(path, mapped ? kbmPath : std::string{});
        answer(respond, handle, FileKind::kScale, path);
        return answer(respond, handle, FileKind::kMapping, mapped ? kbmPath : std::string{});
    }
    const std::string mapping = readLimited(path, scala::kMaxMappingBytes, ok);
    const std::string scale = core.scaleTexts()[0];
    if (!ok || scale.empty()) {
        return LV2_WORKER_ERR_UNKNOWN;
    }
    if (core.loadScale(scale, mapping)) {
        return LV2_WORKER_ERR_UNKNOWN;
    }
    keepPaths(savedScalePath(), path);
    return answer(respond, handle, FileKind::kMapping, path);
}

std::string LumivoxLv2::savedScalePath() {
    const std::lock_guard<std::mutex> hold(savedPathsLock);
    return savedPaths[0];
}

void LumivoxLv2::keepPaths(const std::string& scale, const std::string& mapping) {
    const std::lock_guard<std::mutex> hold(savedPathsLock);
    savedPaths = {scale, mapping};
}

LV2_Worker_Status LumivoxLv2::workResponse(uint32_t size, const void* data) {
    FileMessage file{};
    if (data == nullptr || size <= sizeof(file.kind) || size > sizeof(file)) {
        return LV2_WORKER_ERR_UNKNOWN;
    }
    std::memcpy(&file, data, size);
    if (file.kind != FileKind::kScale && file.kind != FileKind::kMapping) {
        return LV2_WORKER_ERR_UNKNOWN;
    }
    file.path[sizeof(file.path) - 1] = '\0';
    std::array<char, kMostPathBytes>& kept = filePaths[file.kind == FileKind::kScale ? 0 : 1];
    std::memcpy(kept.data(), file.path, kMostPathBytes);
    filesOwed = true;
    return LV2_WORKER_SUCCESS;
}

void LumivoxLv2::sendFiles(LV2_Atom_Forge& forge, uint32_t frame) {
    if (!filesOwed) {
        return;
    }
    const std::array<LV2_URID, 2> properties{urids.scaleFile, urids.mappingFile};
    bool written = true;
    for (size_t i = 0; i < properties.size() && written; ++i) {
        const char* path = filePaths[i].data();
        if (path[0] == '\0') {
            continue;
        }
        // A buffer too small for the message leaves the rest for the next run.
        LV2_Atom_Forge_Frame object{};
        written = lv2_atom_forge_frame_time(&forge, frame) != 0 &&
                  lv2_atom_forge_object(&forge, &object, 0, urids.patchSet) != 0;
        if (written) {
            written =
                lv2_atom_forge_key(&forge, urids.patchProperty) != 0 &&
                lv2_atom_forge_urid(&forge, properties[i]) != 0 &&
                lv2_atom_forge_key(&forge, urids.patchValue) != 0 &&
                lv2_atom_forge_path(&forge, path, static_cast<uint32_t>(std::strlen(path))) != 0;
            lv2_atom_forge_pop(&forge, &object);
        }
    }
    filesOwed = !written;
}
