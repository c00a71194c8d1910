#include "bounded_text.h"

#include <cstring>

char* vst_strncpy(char* dst, const char* src, int32_t maxLen) {
    if (dst == nullptr || maxLen < 0) {
        return dst;
    }
    int32_t n = 0;
    if (src != nullptr) {
        for (; n < maxLen && src[n] != '\0'; ++n) {
            dst[n] = src[n];
        }
    }
    dst[n] = '\0';
    return dst;
}

char* vst_strncat(char* dst, const char* src, int32_t maxLen) {
    if (dst == nullptr || src == nullptr || maxLen < 0) {
        return dst;
    }
    const auto used = static_cast<int32_t>(std::strlen(dst));
    if (used < maxLen) {
        vst_strncpy(dst + used, src, maxLen - used);
    }
    return dst;
}
