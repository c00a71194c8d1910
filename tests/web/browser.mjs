// Debian's Chromium, headless, driven by playwright-core without any
// browser of its own: a fresh profile each run, the sandbox left out only
// when running as root (where Chromium refuses it), nothing fetched from
// the network by the browser itself.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { chromium } from '../../web/node_modules/playwright-core/index.mjs';

export async function launchChromium() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumivox-chromium-'));
    const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
        '--disable-sync', '--no-first-run'];
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: process.env.LUMIVOX_CHROMIUM ?? '/usr/bin/chromium',
        headless: true,
        args,
        chromiumSandbox: process.getuid() !== 0,
    });
    const close = async () => {
        await context.close();
        fs.rmSync(profile, { recursive: true, force: true });
    };
    return { context, close };
}
