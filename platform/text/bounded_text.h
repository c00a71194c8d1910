// Bounded text helpers shared by effects: every text a host reads goes through
// these so that it always ends inside the host's buffer.
#pragma once

#include <cstdint>

// Copies at most maxLen characters and always terminates at or before
// dst[maxLen]; dst must hold maxLen + 1 characters. A null dst is left alone.
char* vst_strncpy(char* dst, const char* src, int32_t maxLen);

// Appends src to dst so that the result keeps at most maxLen characters.
char* vst_strncat(char* dst, const char* src, int32_t maxLen);

// Fixed-width decimal of eight characters: sign, integer digits, '.', then as
// many fraction digits as fit.
void float2string(float value, char* text, int32_t maxLen);

// Linear gain shown in decibels; "-oo" for a gain of 0 or less.
void dB2string(float value, char* text, int32_t maxLen);

void Hz2string(float value, char* text, int32_t maxLen);
void ms2string(float value, char* text, int32_t maxLen);
void int2string(int32_t value, char* text, int32_t maxLen);
