#include "bounded_text.h"

#include <cmath>
#include <cstdio>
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

void float2string(float value, char* text, int32_t maxLen) {
    if (text == nullptr) {
        return;
    }
    constexpr int kWidth = 8;
    if (!std::isfinite(value)) {
        vst_strncpy(text, std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf"), maxLen);
        return;
    }
    // Sign, integer digits and '.' come first; the fraction gets the rest of the
    // eight characters. Rounding can carry into a new integer digit, in which
    // case one fraction digit less is shown.
    char digits[64];
    const auto v = static_cast<double>(value);
    for (int fraction = kWidth - 2; fraction >= 0; --fraction) {
        std::snprintf(digits, sizeof digits, "%#.*f", fraction, v);  // '#' keeps the point
        const char* point = std::strchr(digits, '.');
        if (point != nullptr && (point - digits) + 1 + fraction == kWidth) {
            vst_strncpy(text, digits, maxLen);
            return;
        }
    }
    // Too large for fixed notation in eight characters.
    std::snprintf(digits, sizeof digits, "%.1e", v);
    vst_strncpy(text, digits, maxLen);
}

void dB2string(float value, char* text, int32_t maxLen) {
    if (value <= 0) {
        vst_strncpy(text, "-oo", maxLen);
        return;
    }
    float2string(static_cast<float>(20.0 * std::log10(static_cast<double>(value))), text, maxLen);
}

void Hz2string(float value, char* text, int32_t maxLen) { float2string(value, text, maxLen); }

void ms2string(float value, char* text, int32_t maxLen) { float2string(value, text, maxLen); }

void int2string(int32_t value, char* text, int32_t maxLen) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
    vst_strncpy(text, digits, maxLen);
}
