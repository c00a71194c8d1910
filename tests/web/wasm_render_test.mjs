// The core in WebAssembly against the native render tool, in node: every
// scenario's samples to the bit, rendered in the worklet's 128-frame quanta
// with MIDI queued at its frame; the parameter table and the texts of the
// values as --list shows them; the peak guard's Volume read back; the
// state's bytes through a second instance; refused input that changes
// nothing.
// Usage: node wasm_render_test.mjs LUMIVOX_WASM LUMIVOX_RENDER WORK_DIR
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { LumivoxCore } from '../../web/wam/lumivox_core.js';
import {
    compareChannels, framedEvents, kQuantum, kSampleRate, kScenarios, midiFile, readFloatWav, renderArguments,
} from './scenarios.mjs';

const [wasmPath, renderTool, workDir] = process.argv.slice(2);
fs.mkdirSync(workDir, { recursive: true });
const core = LumivoxCore.fromBytes(fs.readFileSync(wasmPath));
const byName = new Map(core.params.map((p) => [p.name, p]));

function applySettings(instance, scenario) {
    if (scenario.midiMode) {
        instance.setParam(core.bySymbol.get('midi').index, 1);
    }
    for (const [name, text] of scenario.settings) {
        const row = byName.get(name);
        const value = core.valueFromText(row.index, text);
        assert.ok(!Number.isNaN(value), `${name}=${text} names a value`);
        instance.setParam(row.index, value);
    }
}

// The scenario in quanta, each event queued at its frame inside its quantum.
function renderInQuanta(instance, events, frames) {
    const out = [new Float32Array(frames), new Float32Array(frames)];
    let next = 0;
    for (let start = 0; start < frames; start += kQuantum) {
        const length = Math.min(kQuantum, frames - start);
        while (next < events.length && events[next].frame < start + length) {
            const { frame, bytes } = events[next++];
            assert.ok(instance.queueMidi(frame - start, ...bytes));
        }
        instance.render(length);
        out[0].set(instance.outputs[0].subarray(0, length), start);
        out[1].set(instance.outputs[1].subarray(0, length), start);
    }
    return out;
}

function nativeRender(scenario, stem, extra = []) {
    const midiPath = path.join(workDir, `${stem}.mid`);
    const wavPath = path.join(workDir, `${stem}.wav`);
    fs.writeFileSync(midiPath, midiFile(scenario.events));
    const report = execFileSync(renderTool, [...renderArguments(scenario, midiPath, wavPath), ...extra],
        { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    return { report, channels: fs.existsSync(wavPath) ? readFloatWav(fs.readFileSync(wavPath)) : null };
}

let failures = 0;
function check(name, body) {
    try {
        body();
        console.log(`ok    ${name}`);
    } catch (error) {
        ++failures;
        console.log(`FAIL  ${name}\n${error.stack}`);
    }
}

kScenarios.forEach((scenario, n) => {
    check(`samples: ${scenario.name}`, () => {
        const native = nativeRender(scenario, `scenario${n}`);
        const instance = core.createInstance(kSampleRate);
        applySettings(instance, scenario);
        const web = renderInQuanta(instance, framedEvents(scenario), native.channels[0].length);
        const { differing, peak } = compareChannels(native.channels, web);
        assert.ok(peak > 0.05, `the reference sounds (peak ${peak})`);
        assert.equal(differing, 0, 'samples that differ from the native render');

        // What the instrument changed by itself is read back in the unit and
        // reads as the native instance's text: the peak guard's Volume.
        const volume = core.bySymbol.get('volume').index;
        const lowered = native.report.match(/lowered Volume \d+ times? \(\S+ dB -> (\S+) dB\)/);
        assert.equal(instance.takeReport(volume), lowered !== null, 'Volume reported as changed');
        assert.equal(instance.takeReport(volume), false, 'a report is taken once');
        if (lowered) {
            assert.equal(core.valueText(volume, instance.getParam(volume)), `${lowered[1]} dB`);
        }
        instance.destroy();
    });

    check(`table and texts as --list shows them: ${scenario.name}`, () => {
        const listing = nativeRender(scenario, `list${n}`, ['--list']).report.trim().split('\n').slice(1);
        const instance = core.createInstance(kSampleRate);
        applySettings(instance, scenario);
        assert.equal(listing.length, core.params.length, 'one row per parameter');
        for (const row of core.params) {
            const line = listing[row.index];
            const text = core.valueText(row.index, instance.getParam(row.index));
            assert.match(line, new RegExp(`^\\s*${row.index}\\s+${row.name}\\s+${row.label}`), line);
            assert.ok(line.endsWith(`  ${text}`), `${line} ends with ${text}`);
        }
        instance.destroy();
    });
});

check('a saved state restores into a second instance, which renders the same', () => {
    const scenario = kScenarios[1];
    const first = core.createInstance(kSampleRate);
    applySettings(first, scenario);
    first.setParam(core.bySymbol.get('voice').index, 2);
    first.setParam(core.bySymbol.get('harm3').index, 55);
    const bytes = first.saveState();
    assert.equal(String.fromCharCode(...bytes.subarray(0, 4)), 'LMVX');
    const second = core.createInstance(kSampleRate);
    assert.ok(second.restoreState(bytes));
    for (const row of core.params) {
        assert.equal(second.getParam(row.index), first.getParam(row.index), row.symbol);
    }
    assert.deepEqual(second.saveState(), bytes);
    const events = framedEvents(scenario);
    const a = renderInQuanta(first, events, 24000);
    const b = renderInQuanta(second, events, 24000);
    assert.equal(compareChannels(a, b).differing, 0);
    first.destroy();
    second.destroy();
});

check('refused input changes nothing and has a defined answer', () => {
    const instance = core.createInstance(kSampleRate);
    const before = instance.saveState();
    const damaged = before.slice();
    damaged[damaged.length - 1] ^= 0x40;
    assert.equal(instance.restoreState(damaged), false, 'a damaged state');
    assert.equal(instance.restoreState(before.subarray(0, 9)), false, 'a cut state');
    assert.equal(instance.setParam(core.params.length, 1), false, 'an index past the table');
    assert.equal(instance.setParam(-1, 1), false, 'a negative index');
    instance.setParam(core.bySymbol.get('note').index, NaN);
    assert.deepEqual(instance.saveState(), before);
    assert.ok(Number.isNaN(core.valueFromText(core.bySymbol.get('chords').index, 'DUR13')));
    assert.ok(Number.isNaN(core.valueFromText(core.bySymbol.get('note').index, '5000')), 'out of range');
    assert.equal(core.valueFromText(core.bySymbol.get('note').index, '261.6 Hz'), Math.fround(261.6));
    // Values past a range are held inside it, as LV2 ports are.
    instance.setParam(core.bySymbol.get('harm1').index, 250);
    assert.equal(instance.getParam(core.bySymbol.get('harm1').index), 100);
    instance.destroy();
});

if (failures > 0) {
    console.log(`${failures} failed`);
    process.exit(1);
}
