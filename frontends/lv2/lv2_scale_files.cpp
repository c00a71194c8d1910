// The Scala files as LV2 file properties: run takes a patch:Set of the scale
// or the mapping and schedules it with the host's worker (nothing allocated
// or read there); work, on the worker's thread, reads the file and loads it
// into the instrument, which refuses a bad one and keeps what it had.
#include <cstring>
#include <fstream>
#include <string>

#include <lv2/atom/util.h>

#include "lv2_plugin.h"
#include "scala_files.h"

namespace {

// What run hands to the worker: which file, then its path with its NUL.
enum class FileKind : uint32_t { kScale = 1, kMapping = 2 };
constexpr uint32_t kMostPathBytes = 4096;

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

LV2_Worker_Status LumivoxLv2::work(LV2_Worker_Respond_Function /*respond*/,
                                   LV2_Worker_Respond_Handle /*handle*/, uint32_t size,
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
        return core.loadScale(scale, mapped ? mapping : std::string{}) ? LV2_WORKER_ERR_UNKNOWN
                                                                       : LV2_WORKER_SUCCESS;
    }
    const std::string mapping = readLimited(path, scala::kMaxMappingBytes, ok);
    const std::string scale = core.scaleTexts()[0];
    if (!ok || scale.empty()) {
        return LV2_WORKER_ERR_UNKNOWN;
    }
    return core.loadScale(scale, mapping) ? LV2_WORKER_ERR_UNKNOWN : LV2_WORKER_SUCCESS;
}
