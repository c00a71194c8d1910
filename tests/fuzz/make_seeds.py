#!/usr/bin/env python3
"""Writes the seed corpus of the host-boundary fuzz target: short scripts in
its input format (see host_boundary_fuzz.cpp) that reach each kind of call."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus")
os.makedirs(out, exist_ok=True)


def dispatch(opcode, index=0, value=0, opt=0.0, payload=b""):
    return bytes([0, opcode]) + struct.pack("<iqfB", index, value, opt, len(payload)) + payload


def set_param(index, x):
    return bytes([1]) + struct.pack("<if", index, x)


def set_param_bits(index, bits):
    return bytes([1]) + struct.pack("<iI", index, bits)


def get_param(index):
    return bytes([2]) + struct.pack("<i", index)


def events(*messages, kind=1, size=24):
    body = bytes([3, len(messages)])
    for m in messages:
        body += bytes([0 if kind == 1 else 200 + kind]) + struct.pack("<ii", size, 0) + bytes(m + (0,) * (4 - len(m)))
    return body


def process(frames, mode=0):
    return bytes([4]) + struct.pack("<HB", frames + 5, mode)


def damaged_chunk(where, cut, reseal=False):
    return bytes([5]) + struct.pack("<HB", where, (0 if cut else 1) | (4 if reseal else 0))


def overwritten_chunk(where, data, reseal=True):
    """Bytes of the effect's chunk overwritten from where on, its checksum then
    written again (or not), so that the damage reaches the checks behind it."""
    return bytes([5]) + struct.pack("<HBB", where, 2 | (4 if reseal else 0), len(data)) + data


# The effect's parameters: the first twelve, then Smooth.
NUM_PARAMS = 13

# Where the effect's own chunk holds what (a header of 8 bytes, then fields of a
# tag, a length and the payload): the plain values' payload and the levels' tag.
PLAIN_VALUES = 8 + 8 + 4 + 4 * NUM_PARAMS + 8 + 4
LEVELS_TAG = 8 + 2 * (8 + 4 + 4 * NUM_PARAMS)


loud = b"".join(set_param(i, 1.0) for i in range(2, 8))
seeds = {
    "every_opcode": b"".join(dispatch(op, 0, 0, 0.0) for op in range(81) if op != 1),
    "loud_chord_peaks": loud + set_param(10, 4.0) + process(64) * 4 + process(4096),
    "midi_voices": set_param(9, 1.0) + set_param(12, 0.1) + loud + events((0x90, 60, 100), (0x90, 64, 90), (0x90, 67, 80))
    + process(512) + events((0x80, 64, 64)) + process(1) + process(0) + process(-5),
    "midi_retunes": loud + events((0x90, 30, 1), (0x90, 127, 127)) + process(256, 2),
    "hostile_values": set_param_bits(1, 0x7FC00000) + set_param_bits(2, 0x7F800000) + set_param(7, -1.0)
    + set_param(3, 3.0e38) + set_param(-1, 0.5) + set_param(NUM_PARAMS, 0.5) + set_param(12, 0.2) + loud + process(128),
    "odd_rates": dispatch(10, 0, 0, 1.0) + loud + process(64) + dispatch(10, 0, 0, 1e-30)
    + process(64) + dispatch(10, 0, 0, 192000.0) + process(64) + dispatch(11, 0, -7),
    "texts_and_names": dispatch(4, 0, 0, 0.0, b"A program name longer than twenty-four")
    + dispatch(5) + dispatch(29, 0, 0) + dispatch(51, 0, 0, 0.0, b"receiveVstMidiEvent")
    + b"".join(dispatch(op, i) for op in (6, 7, 8) for i in (-1, 0, 11, 12, NUM_PARAMS)),
    "bypass_in_place": set_param(0, 1.0) + process(300, 3) + dispatch(44, 0, 0) + process(300, 1),
    "select_and_chords": loud + set_param(11, 3.0) + set_param(11, 0.0) + set_param(10, 2.5)
    + set_param(11, 9.0) + process(64),
    "editor_calls": dispatch(13) + dispatch(14) + dispatch(19) + dispatch(59, 65, 1, 3.0)
    + dispatch(60, 65, 1, 1e9) + dispatch(61, 0, 2) + dispatch(15),
    "close_early": dispatch(1) + process(64),
    "damaged_chunks": loud + set_param(11, 2.0) + set_param(3, 0.3) + damaged_chunk(40, True)
    + damaged_chunk(8 * 30 + 6, False) + damaged_chunk(8 * 130 + 7, False) + damaged_chunk(12, True)
    + process(64),
    "resealed_chunks": loud + set_param(11, 2.0) + damaged_chunk(8 * 30 + 6, False, reseal=True)
    + overwritten_chunk(LEVELS_TAG, b"XXXX") + overwritten_chunk(PLAIN_VALUES + 4, struct.pack("<f", 220.0))
    + overwritten_chunk(PLAIN_VALUES + 4, struct.pack("<f", float("nan"))) + overwritten_chunk(6, b"\x00", reseal=False)
    + process(64),
    "malformed_events": events((0x90, 60, 100), kind=6, size=-1) + events((0xF0, 1, 2, 3), size=1 << 30),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
