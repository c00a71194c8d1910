// The instrument's WebAssembly module as JavaScript sees it: the parameter
// table and its texts, and instances that render. Used alike by the audio
// worklet (where TextDecoder does not exist, hence the byte-wise strings),
// the plug-in's GUI on the main thread and the tests in node. Values are in
// each parameter's unit, as the LV2 ports carry them.

const kKinds = ['switch', 'menu', 'continuous'];
const kCurves = ['linear', 'frequency', 'square', 'decibel'];

export class LumivoxCore {
    // module: a compiled WebAssembly.Module of lumivox.wasm. Its one import
    // is the exit that the C++ runtime calls where it would abort (memory
    // for a loaded scale that cannot be had): it ends the call with an error.
    constructor(module) {
        const imports = {
            wasi_snapshot_preview1: {
                proc_exit: (code) => {
                    throw new Error(`lumivox.wasm stopped (exit ${code})`);
                },
            },
        };
        this.exports = new WebAssembly.Instance(module, imports).exports;
        this.exports._initialize();
        this.params = this.readTable();
        this.bySymbol = new Map(this.params.map((p) => [p.symbol, p]));
    }

    static fromBytes(bytes) {
        return new LumivoxCore(new WebAssembly.Module(bytes));
    }

    bytes(pointer, length) {
        return new Uint8Array(this.exports.memory.buffer, pointer, length);
    }

    string(pointer) {
        const memory = new Uint8Array(this.exports.memory.buffer);
        let text = '';
        for (let i = pointer; memory[i] !== 0; ++i) {
            text += String.fromCharCode(memory[i]);
        }
        return text;
    }

    readTable() {
        const e = this.exports;
        const params = [];
        for (let index = 0; index < e.lumivox_param_count(); ++index) {
            const entries = [];
            for (let entry = 0; entry < e.lumivox_param_entry_count(index); ++entry) {
                entries.push(this.string(e.lumivox_param_entry(index, entry)));
            }
            const flags = e.lumivox_param_flags(index);
            params.push({
                index,
                symbol: this.string(e.lumivox_param_symbol(index)),
                name: this.string(e.lumivox_param_name(index)),
                label: this.string(e.lumivox_param_label(index)),
                kind: kKinds[e.lumivox_param_kind(index)],
                curve: kCurves[e.lumivox_param_curve(index)],
                entries,
                minimum: e.lumivox_param_minimum(index),
                maximum: e.lumivox_param_maximum(index),
                defaultValue: e.lumivox_param_default(index),
                automatable: (flags & 1) !== 0,
                hidden: (flags & 2) !== 0,
                output: (flags & 4) !== 0,
            });
        }
        return params;
    }

    valueText(index, value) {
        return this.string(this.exports.lumivox_value_text(index, value));
    }

    // The value in the unit that a typed text names, or NaN.
    valueFromText(index, text) {
        const e = this.exports;
        const capacity = e.lumivox_text_capacity();
        const target = this.bytes(e.lumivox_text_buffer(), capacity + 1);
        let length = 0;
        for (; length < text.length && length < capacity; ++length) {
            const code = text.charCodeAt(length);
            target[length] = code < 128 ? code : 63;
        }
        target[length] = 0;
        return e.lumivox_value_from_text(index);
    }

    unitFromNormalized(index, normalized) {
        return this.exports.lumivox_param_unit_from_normalized(index, normalized);
    }

    normalizedFromUnit(index, value) {
        return this.exports.lumivox_param_normalized_from_unit(index, value);
    }

    createInstance(sampleRate) {
        return new LumivoxInstance(this, sampleRate);
    }
}

export class LumivoxInstance {
    constructor(core, sampleRate) {
        this.core = core;
        const e = core.exports;
        this.e = e;
        this.handle = e.lumivox_create(sampleRate);
        if (this.handle === 0) {
            throw new Error(`Lumivox cannot run at ${sampleRate} Hz`);
        }
        this.maxFrames = e.lumivox_max_frames();
        // Memory never grows, so these views stay valid.
        const memory = e.memory.buffer;
        this.outputs = [0, 1].map(
            (channel) => new Float32Array(memory, e.lumivox_output(this.handle, channel), this.maxFrames));
    }

    setParam(index, value) {
        return this.e.lumivox_set_param(this.handle, index, value) === 1;
    }

    getParam(index) {
        return this.e.lumivox_get_param(this.handle, index);
    }

    // Whether the instrument changed the parameter by itself since the last call.
    takeReport(index) {
        return this.e.lumivox_take_report(this.handle, index) === 1;
    }

    queueMidi(frame, status, data1 = 0, data2 = 0) {
        return this.e.lumivox_queue_midi(this.handle, frame, status, data1, data2) === 1;
    }

    // Renders frames into this.outputs[0] and [1], from their start.
    render(frames) {
        this.e.lumivox_render(this.handle, frames);
    }

    saveState() {
        const size = this.e.lumivox_save_state(this.handle);
        return this.core.bytes(this.e.lumivox_state_buffer(this.handle), size).slice();
    }

    restoreState(bytes) {
        const capacity = this.e.lumivox_state_capacity();
        if (!(bytes instanceof Uint8Array) || bytes.length > capacity) {
            return false;
        }
        this.core.bytes(this.e.lumivox_state_buffer(this.handle), capacity).set(bytes);
        return this.e.lumivox_restore_state(this.handle, bytes.length) === 1;
    }

    destroy() {
        this.e.lumivox_destroy(this.handle);
        this.handle = 0;
    }
}
