// Scenarios that the browser's renders must give to the bit as the native
// render tool does: settings as a person types them (name=text, read by the
// core's text module on both sides) and MIDI at ticks of a file whose ticks
// are 50 frames each at 48 kHz (480 per quarter note at 120 bpm), so that
// every event has an exact frame. The render tool plays them in blocks of
// the worklet's quantum, 128 frames: the peak guard acts once per block, so
// where it acts the samples depend on the blocks (docs/behaviour.md).
export const kSampleRate = 48000;
export const kQuantum = 128;
export const kTicksPerQuarter = 480;
export const kFramesPerTick = 50;

const on = (tick, note, velocity = 100) => [tick, [0x90, note, velocity]];
const off = (tick, note) => [tick, [0x80, note, 0]];
const pedal = (tick, down) => [tick, [0xb0, 64, down ? 127 : 0]];

export const kScenarios = [
    {
        // A chord from the settings, retuned by every note (MIDI off).
        name: 'chord retuned by notes',
        midiMode: false,
        settings: [['Akordy', 'DUR7'], ['Note', '220'], ['1Harm', '80'], ['2Harm', '40'],
            ['3Harm', '25'], ['Volume', '-12dB']],
        events: [on(96, 57), off(200, 57), on(203, 64), off(410, 64), on(411, 60, 64), off(600, 60)],
        tailSeconds: 0.25,
    },
    {
        // MIDI voices: overlapping notes, the sustain pedal, Smooth's fades.
        name: 'MIDI voices with the pedal and Smooth',
        midiMode: true,
        settings: [['1Harm', '90'], ['2Harm', '45'], ['4Harm', '20'], ['Smooth', '30'],
            ['Volume', '-3dB']],
        events: [on(10, 60), on(61, 64, 90), on(121, 67, 70), pedal(180, true), off(190, 60),
            off(201, 64), on(260, 72), pedal(330, false), off(400, 67), off(470, 72)],
        tailSeconds: 0.2,
    },
    {
        // Every partial of DUR12 at full level: the peak guard lowers Volume.
        // The render tool starts a block at each event, so the events fall
        // on quantum boundaries (tick 64 is frame 3200, 25 quanta) to keep
        // its blocks the worklet's.
        name: 'DUR12 at full level through the peak guard',
        midiMode: false,
        settings: [['Headroom', 'Guard'], ['Akordy', 'DUR12'], ['1Harm', '100'], ['2Harm', '100'],
            ['3Harm', '100'], ['4Harm', '100'], ['5Harm', '100'], ['Volume', '0dB']],
        events: [on(64, 57), off(320, 57)],
        tailSeconds: 0.1,
    },
];

// A Standard MIDI File, format 0, of the events at their ticks.
export function midiFile(events) {
    const track = [];
    let last = 0;
    const sorted = [...events].sort((a, b) => a[0] - b[0]);
    for (const [tick, bytes] of sorted) {
        let delta = tick - last;
        last = tick;
        const quantity = [delta & 0x7f];
        while ((delta >>= 7) > 0) {
            quantity.unshift((delta & 0x7f) | 0x80);
        }
        track.push(...quantity, ...bytes);
    }
    track.push(0, 0xff, 0x2f, 0);
    const u32 = (n) => [(n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
    return new Uint8Array([
        ...[0x4d, 0x54, 0x68, 0x64], ...u32(6), 0, 0, 0, 1, kTicksPerQuarter >> 8, kTicksPerQuarter & 255,
        ...[0x4d, 0x54, 0x72, 0x6b], ...u32(track.length), ...track]);
}

// The render tool's command line for a scenario (after the file names).
export function renderArguments(scenario, midiPath, wavPath) {
    const args = ['--rate', String(kSampleRate), '--block', String(kQuantum), '--midi', midiPath, '--tail', String(scenario.tailSeconds),
        '-o', wavPath];
    if (scenario.midiMode) {
        args.push('--midi-mode');
    }
    for (const [name, text] of scenario.settings) {
        args.push('--set', `${name}=${text}`);
    }
    return args;
}

// The events at their frames, in file order.
export function framedEvents(scenario) {
    return [...scenario.events].sort((a, b) => a[0] - b[0])
        .map(([tick, bytes]) => ({ frame: tick * kFramesPerTick, bytes }));
}

// Interleaved float samples of a 32-bit float stereo WAV file, as two channels.
export function readFloatWav(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let offset = 12;
    let format = null;
    while (offset + 8 <= bytes.length) {
        const id = String.fromCharCode(...bytes.subarray(offset, offset + 4));
        const size = view.getUint32(offset + 4, true);
        if (id === 'fmt ') {
            format = { code: view.getUint16(offset + 8, true), channels: view.getUint16(offset + 10, true),
                bits: view.getUint16(offset + 22, true) };
        } else if (id === 'data') {
            if (!format || format.channels !== 2 || format.bits !== 32) {
                throw new Error(`not a 32-bit stereo WAV: ${JSON.stringify(format)}`);
            }
            const frames = size / 8;
            const left = new Float32Array(frames);
            const right = new Float32Array(frames);
            for (let i = 0; i < frames; ++i) {
                left[i] = view.getFloat32(offset + 8 + 8 * i, true);
                right[i] = view.getFloat32(offset + 12 + 8 * i, true);
            }
            return [left, right];
        }
        offset += 8 + size + (size & 1);
    }
    throw new Error('no data chunk');
}

// How many samples differ in their bits, and the largest magnitude of the reference.
export function compareChannels(expected, actual) {
    let differing = 0;
    let peak = 0;
    for (let c = 0; c < 2; ++c) {
        if (expected[c].length !== actual[c].length) {
            return { differing: Infinity, peak, lengths: [expected[c].length, actual[c].length] };
        }
        const a = new Uint32Array(expected[c].buffer, expected[c].byteOffset, expected[c].length);
        const b = new Uint32Array(actual[c].buffer, actual[c].byteOffset, actual[c].length);
        for (let i = 0; i < a.length; ++i) {
            if (a[i] !== b[i]) {
                ++differing;
            }
            peak = Math.max(peak, Math.abs(expected[c][i]));
        }
    }
    return { differing, peak };
}
