// The plug-in's audio worklet processor, written by hand over the SDK's
// WamProcessor: each slice of the 128-frame quantum that the SDK cuts at
// its events is one render of the core, so that MIDI and automation take
// effect at their frame; parameters by the table's symbols, in the LV2
// ports' units; what the instrument changes by itself (the peak guard's
// Volume) goes back to the host as automation events. Loaded once per audio
// context; lumivoxRegisterProcessor(moduleId) then registers the processor
// under the module's id, in the module scope the SDK prepared.
import { LumivoxCore } from './lumivox_core.js';

const kTypes = { switch: 'boolean', menu: 'choice', continuous: 'float' };

globalThis.lumivoxRegisterProcessor = (moduleId) => {
    const scope = globalThis.webAudioModules.getModuleScope(moduleId);
    const { WamProcessor, WamParameterInfo } = scope;
    if (scope.lumivoxRegistered) {
        return;
    }
    scope.lumivoxRegistered = true;

    class LumivoxProcessor extends WamProcessor {
        constructor(options) {
            super(options);
            // One compiled module for every instance of this audio context.
            scope.lumivoxModule ??= new WebAssembly.Module(options.processorOptions.wasmBytes);
            this.core = new LumivoxCore(scope.lumivoxModule);
            this.instance = this.core.createInstance(globalThis.sampleRate);
            this.rows = this.core.params;
        }

        _generateWamParameterInfo() {
            const info = {};
            for (const row of this.rows) {
                const config = {
                    type: kTypes[row.kind],
                    label: row.name,
                    defaultValue: row.defaultValue,
                    minValue: row.minimum,
                    maxValue: row.maximum,
                    units: row.label,
                };
                if (row.kind === 'menu') {
                    config.choices = row.entries;
                }
                info[row.symbol] = new WamParameterInfo(row.symbol, config);
            }
            return info;
        }

        _setParameterValue(update, interpolate) {
            const row = this.core.bySymbol.get(update?.id);
            if (!row || row.output) {
                return;
            }
            super._setParameterValue(update, false);
            this.instance.setParam(row.index, this._parameterState[row.symbol].value);
            // What the instrument holds, as the host reads it back.
            this._parameterState[row.symbol].value = this.instance.getParam(row.index);
            this.instance.takeReport(row.index);
        }

        // The core smooths what it must (Smooth); a ramp of the SDK's own
        // would change the samples that every other format gives.
        _interpolateParameterValues() {}

        _onMidi(data) {
            const bytes = data?.bytes;
            if (bytes && bytes.length >= 1) {
                this.instance.queueMidi(0, bytes[0] | 0, bytes[1] | 0, bytes[2] | 0);
            }
        }

        _onTransport() {}

        _onSysex() {}

        _onMpe() {}

        _onOsc() {}

        _process(start, end, inputs, outputs) {
            const frames = end - start;
            if (frames <= 0) {
                return;
            }
            this.instance.render(frames);
            const output = outputs[0];
            if (output) {
                for (let channel = 0; channel < output.length && channel < 2; ++channel) {
                    output[channel].set(this.instance.outputs[channel].subarray(0, frames), start);
                }
            }
            this.reportChanges(start);
        }

        reportChanges(start) {
            let events = null;
            for (const row of this.rows) {
                if (!this.instance.takeReport(row.index)) {
                    continue;
                }
                const value = this.instance.getParam(row.index);
                this._parameterState[row.symbol].value = value;
                events ??= [];
                events.push({
                    type: 'wam-automation',
                    time: globalThis.currentTime + start / globalThis.sampleRate,
                    data: { id: row.symbol, value, normalized: false },
                });
            }
            if (events) {
                this.emitEvents(...events);
                this.port.postMessage({ lumivoxChanges: events });
            }
        }

        _getState() {
            return this.instance.saveState();
        }

        _setState(state) {
            if (state instanceof Uint8Array) {
                this.instance.restoreState(state);
                this.reportChanges(0);
            } else if (state?.parameterValues) {
                super._setState(state);
            }
        }
    }

    globalThis.registerProcessor(moduleId, LumivoxProcessor);
};
