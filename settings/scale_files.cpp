/*
 * Loads a scale and an optional key mapping, and parses them only to refuse bad ones: the caller
 * gets the raw texts back, not the parsed results. The scale is checked first, then the mapping,
 * then the two together, and each failure becomes a SettingError that names the file.
 */
#include "scale_files.h"

#include <fstream>
#include <iterator>

#include "param_settings.h"
#include "scala_files.h"

namespace {

std::string readText(const std::string& path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw SettingError("cannot read '" + path + "'");
    }
    std::string text;
    // One byte past the limit is enough for the reader to refuse it.
    text.resize(limit + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets eofbit and failbit, which is the normal case; only
    // badbit means a read error. gcount then trims the text to what arrived.
    if (in.bad()) {
        throw SettingError("cannot read '" + path + "'");
    }
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

}  // namespace

ScaleFiles readScaleFiles(const std::string& sclPath, const std::optional<std::string>& kbmPath) {
    ScaleFiles files{readText(sclPath, scala::kMaxScaleBytes), {}};
    const scala::Read<scala::Scale> scale = scala::readScale(files.scale);
    if (!scale.value) {
        throw SettingError("'" + sclPath + "' " + scale.error.text());
    }
    scala::Mapping mapping = scala::standardMapping();
    if (kbmPath) {
        files.mapping = readText(*kbmPath, scala::kMaxMappingBytes);
        const scala::Read<scala::Mapping> read = scala::readMapping(files.mapping);
        if (!read.value) {
            throw SettingError("'" + *kbmPath + "' " + read.error.text());
        }
        mapping = *read.value;
        // Two files that each parse can still fail to give key frequencies together; that error is
        // reported against the mapping file.
        const scala::Read<scala::Keys> keys = scala::keyFrequencies(*scale.value, mapping);
        if (!keys.value) {
            throw SettingError("'" + *kbmPath + "' " + keys.error.text());
        }
    }
    return files;
}
