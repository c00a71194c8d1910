// The C interface of the instrument in WebAssembly: what the browser's audio
// worklet and the page call. Every value crosses in the parameter's unit, as
// LV2 ports carry it (decibels of Volume, a menu's entry position, 0 or 1
// for a switch), and parameters are read from the table, so rows added to it
// appear here without a change. An instance is called from one thread at a
// time (the worklet's); the table and text functions are pure and keep their
// answer in a buffer of the module's own, valid until the next such call.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LumivoxWeb LumivoxWeb;

// --- The parameter table
int32_t lumivox_param_count(void);
const char* lumivox_param_symbol(int32_t index);
const char* lumivox_param_name(int32_t index);
const char* lumivox_param_label(int32_t index);
// 0 switch, 1 menu, 2 continuous (ParamKind).
int32_t lumivox_param_kind(int32_t index);
// 0 linear, 1 frequency, 2 square, 3 decibel (ParamCurve).
int32_t lumivox_param_curve(int32_t index);
int32_t lumivox_param_entry_count(int32_t index);
const char* lumivox_param_entry(int32_t index, int32_t entry);
// The range and default in the parameter's unit.
float lumivox_param_minimum(int32_t index);
float lumivox_param_maximum(int32_t index);
float lumivox_param_default(int32_t index);
// Bit 0 automatable, bit 1 hidden, bit 2 output only.
int32_t lumivox_param_flags(int32_t index);
// A normalized position 0 to 1 (as a control's travel) and the value in the
// unit it stands for, by the row's curve.
float lumivox_param_unit_from_normalized(int32_t index, float normalized);
float lumivox_param_normalized_from_unit(int32_t index, float unitValue);

// --- Texts, from the core's text module
// The text of a value in the unit, held inside the range ("440.00 HZ", "DUR7").
const char* lumivox_value_text(int32_t index, float unitValue);
// The text buffer that lumivox_value_from_text reads, and its capacity.
char* lumivox_text_buffer(void);
int32_t lumivox_text_capacity(void);
// The value in the unit that the text in the text buffer names, or NaN
// when it names none inside the range.
float lumivox_value_from_text(int32_t index);

// --- An instance
LumivoxWeb* lumivox_create(double sampleRate);
void lumivox_destroy(LumivoxWeb* web);
// A value in the parameter's unit, held inside its range; answers 0 for an
// index that names no parameter. The instrument's own rules then apply.
int32_t lumivox_set_param(LumivoxWeb* web, int32_t index, float unitValue);
// The value in the parameter's unit.
float lumivox_get_param(LumivoxWeb* web, int32_t index);
// Whether the instrument itself changed the parameter (the peak guard's
// Volume, MIDI retuning Note, a restored state) since the last call; the
// answer is taken.
int32_t lumivox_take_report(LumivoxWeb* web, int32_t index);
// A MIDI message at a frame of the next render call; answers 0 when the
// queue is full (the message is dropped).
int32_t lumivox_queue_midi(LumivoxWeb* web, int32_t frame, int32_t status, int32_t data1,
                           int32_t data2);
// Renders frames (at most lumivox_max_frames()) into the instance's two
// output buffers, with the queued messages at their frames.
void lumivox_render(LumivoxWeb* web, int32_t frames);
int32_t lumivox_max_frames(void);
float* lumivox_output(LumivoxWeb* web, int32_t channel);

// --- The state, in the binary form every format saves
// Saves and answers its size; the bytes are in lumivox_state_buffer.
int32_t lumivox_save_state(LumivoxWeb* web);
uint8_t* lumivox_state_buffer(LumivoxWeb* web);
int32_t lumivox_state_capacity(void);
// Restores size bytes written into lumivox_state_buffer; 1 when taken, 0
// when refused (nothing changes).
int32_t lumivox_restore_state(LumivoxWeb* web, int32_t size);

#ifdef __cplusplus
}
#endif
