// The browser build's figures for docs/performance.md: DUR12 with every
// partial at 100 % (Peaking on), 44.1 kHz, in 128-frame quanta, as ns per
// stereo frame: the WebAssembly core in node, and the Web Audio Module in
// Chromium's audio worklet (an OfflineAudioContext through the page, the
// SDK's slicing and the graph included), each the fastest of five runs;
// the module's size compressed; and the time from the page's load to its
// first sound. Run after scripts/web.sh --build (docs/performance.md).
// Usage: node bench/web_bench.mjs DIST_WEB
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { LumivoxCore } from '../web/wam/lumivox_core.js';
import { serve } from '../web/serve.mjs';
import { launchChromium } from '../tests/web/browser.mjs';

const [distWeb] = process.argv.slice(2);
const kRate = 44100;
const kQuantum = 128;
const kSeconds = 10;
const kRuns = 5;
const kDur12 = { chords: 4, harm1: 100, harm2: 100, harm3: 100, harm4: 100, harm5: 100, peaking: 1 };
const kSilent = {};

const wasm = fs.readFileSync(path.join(distWeb, 'lumivox-wam/lumivox.wasm'));
console.log(`lumivox.wasm: ${wasm.length} bytes, gzip -9 ${zlib.gzipSync(wasm, { level: 9 }).length},`
    + ` brotli ${zlib.brotliCompressSync(wasm).length}`);
let served = 0;
let servedGzip = 0;
for (const file of fs.readdirSync(distWeb, { recursive: true })) {
    const full = path.join(distWeb, file);
    if (fs.statSync(full).isFile() && !file.endsWith('package.json')) {
        const bytes = fs.readFileSync(full);
        served += bytes.length;
        servedGzip += zlib.gzipSync(bytes, { level: 9 }).length;
    }
}
console.log(`every file of the page: ${served} bytes, gzip -9 ${servedGzip}`);

function nodeNsPerFrame(settings) {
    const core = LumivoxCore.fromBytes(wasm);
    let best = Infinity;
    for (let run = 0; run < kRuns; ++run) {
        const instance = core.createInstance(kRate);
        for (const [symbol, value] of Object.entries(settings)) {
            instance.setParam(core.bySymbol.get(symbol).index, value);
        }
        instance.render(kQuantum);
        const quanta = Math.floor((kSeconds * kRate) / kQuantum);
        const start = process.hrtime.bigint();
        for (let q = 0; q < quanta; ++q) {
            instance.render(kQuantum);
        }
        best = Math.min(best, Number(process.hrtime.bigint() - start) / (quanta * kQuantum));
        instance.destroy();
    }
    return best;
}
console.log(`node, wasm core alone:       DUR12 ${nodeNsPerFrame(kDur12).toFixed(1)} ns per frame`);

const server = await serve(distWeb);
const url = `http://127.0.0.1:${server.address().port}/`;
const { context, close } = await launchChromium();
const page = context.pages()[0] ?? await context.newPage();

async function workletNsPerFrame(settings) {
    return page.evaluate(async ({ settings, rate, seconds, runs }) => {
        const { core } = window.lumivoxPage;
        const fresh = core.createInstance(rate);
        const state = fresh.saveState();
        fresh.destroy();
        let best = Infinity;
        for (let run = 0; run < runs; ++run) {
            const frames = rate * seconds;
            const { renderMilliseconds } = await window.lumivoxPage.renderOffline(
                { state, settings, frames, sampleRate: rate });
            best = Math.min(best, (renderMilliseconds * 1e6) / frames);
        }
        return best;
    }, { settings, rate: kRate, seconds: kSeconds, runs: kRuns });
}

await page.goto(url);
await page.waitForSelector('body[data-ready=true]');
console.log(`Chromium, the WAM in its worklet: DUR12 ${(await workletNsPerFrame(kDur12)).toFixed(1)} ns per frame,`
    + ` every level at 0 ${(await workletNsPerFrame(kSilent)).toFixed(1)} ns per frame`);

// From the navigation's start: the page ready (editor shown, module
// compiled), then a key pressed at once, and the first sample that is not 0
// at the analyser.
const times = [];
for (let run = 0; run < kRuns; ++run) {
    await page.evaluate(() => localStorage.clear());
    await page.goto(url);
    await page.waitForSelector('body[data-ready=true]');
    const ready = await page.evaluate(() => performance.now());
    const pressed = await page.evaluate(() => performance.now());
    await page.keyboard.down('z');
    const sounding = await page.evaluate(() => new Promise((resolve) => {
        const poll = () => {
            if (window.lumivoxPage.level() > 0) {
                resolve(performance.now());
            } else {
                setTimeout(poll, 1);
            }
        };
        poll();
    }));
    await page.keyboard.up('z');
    times.push({ ready, toSound: sounding - pressed, total: sounding });
}
const best = (key) => Math.min(...times.map((t) => t[key])).toFixed(0);
const worst = (key) => Math.max(...times.map((t) => t[key])).toFixed(0);
console.log(`page load to ready: ${best('ready')} to ${worst('ready')} ms; key press to first sound:`
    + ` ${best('toSound')} to ${worst('toSound')} ms; load to first sound: ${best('total')} to ${worst('total')} ms`);
await close();
server.close();
