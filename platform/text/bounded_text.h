// Bounded text helpers shared by effects: every text a host reads goes through
// these so that it always ends inside the host's buffer.
#pragma once

#include <cstdint>

// Copies at most maxLen characters and always terminates at or before
// dst[maxLen]; dst must hold maxLen + 1 characters. A null dst is left alone.
char* vst_strncpy(char* dst, const char* src, int32_t maxLen);

// Appends src to dst so that the result keeps at most maxLen characters.
char* vst_strncat(char* dst, const char* src, int32_t maxLen);
