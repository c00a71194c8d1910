// libFuzzer target of the Scala readers: the input is a scale text, then
// after the first NUL byte (if any) a keyboard mapping text. Whatever they
// hold, a refusal names a line of the text (or the one after its last), and
// a reading that passes gives every key a finite frequency of 0 (silent) or
// above; the same text read twice reads alike. Runs on one thread.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scala_files.h"

namespace {

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

int32_t linesIn(std::string_view text) {
    int32_t lines = 1;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string_view scl = input.substr(0, split);
    const std::string_view kbm =
        split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);

    const scala::Read<scala::Scale> scale = scala::readScale(scl);
    if (!scale.value) {
        check(scale.error.line >= 1 && scale.error.line <= linesIn(scl) + 1);
        check(!scale.error.message.empty());
        return 0;
    }
    check(scala::readScale(scl).value->cents == scale.value->cents);
    scala::Mapping mapping = scala::standardMapping();
    if (!kbm.empty()) {
        const scala::Read<scala::Mapping> read = scala::readMapping(kbm);
        if (!read.value) {
            check(read.error.line >= 1 && read.error.line <= linesIn(kbm) + 1);
            return 0;
        }
        mapping = *read.value;
    }
    const scala::Read<scala::Keys> keys = scala::keyFrequencies(*scale.value, mapping);
    if (keys.value) {
        check(keys.value->frequencies.size() == static_cast<size_t>(scala::kKeys));
        for (const float hz : keys.value->frequencies) {
            check(std::isfinite(hz) && hz >= 0.0F);
        }
    }
    return 0;
}
