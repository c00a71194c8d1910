// Lumivox as a Web Audio Module (WAM 2): the default export is the plug-in
// class that WAM hosts load by this file's URL. Its descriptor.json, the
// WebAssembly core, the worklet processor and the GUI sit beside it.
// Parameter ids are the table's symbols and values are in the LV2 ports'
// units; the state is the binary form every Lumivox format saves, handed to
// hosts as { lumivoxState: base64 }.
import { WamNode, WebAudioModule, addFunctionModule } from './sdk/index.js';
import { LumivoxCore } from './lumivox_core.js';
import { kStateKey, stateBytes, stateToText } from './state_codec.js';

const here = (file) => new URL(file, import.meta.url).href;

// Compiled once per page, for the GUI's texts on the main thread and for
// every worklet that renders.
let wasmLoad = null;
function loadWasm() {
    wasmLoad ??= fetch(here('./lumivox.wasm'))
        .then((response) => {
            if (!response.ok) {
                throw new Error(`lumivox.wasm: ${response.status}`);
            }
            return response.arrayBuffer();
        })
        .then(async (bytes) => ({ bytes, module: await WebAssembly.compile(bytes) }));
    return wasmLoad;
}

// The core on the main thread, for pages that show its table and texts
// before an audio context may start.
export async function loadCore() {
    const { module } = await loadWasm();
    return new LumivoxCore(module);
}

// Worklets of one audio context share the processor's code.
const preparedContexts = new WeakMap();

class LumivoxNode extends WamNode {
    static async addModules(audioContext, moduleId) {
        if (!preparedContexts.has(audioContext)) {
            preparedContexts.set(audioContext, (async () => {
                await super.addModules(audioContext, moduleId);
                await audioContext.audioWorklet.addModule(here('./processor.js'));
                await addFunctionModule(audioContext.audioWorklet,
                    (id) => globalThis.lumivoxRegisterProcessor(id), moduleId);
            })());
        }
        await preparedContexts.get(audioContext);
    }

    constructor(module, options) {
        super(module, options);
        this.core = module.core;
        this.checker = module.checker;
    }

    _onMessage(message) {
        const changes = message.data?.lumivoxChanges;
        if (changes) {
            changes.forEach((event) => this._onEvent(event));
            return;
        }
        super._onMessage(message);
    }

    async getState() {
        const bytes = await super.getState();
        return { [kStateKey]: stateToText(bytes) };
    }

    // Refuses, and changes nothing, when the state is not a Lumivox state
    // that the core takes.
    async setState(state) {
        const bytes = stateBytes(state);
        if (!bytes || !this.checker.restoreState(bytes)) {
            throw new Error('not a Lumivox state');
        }
        await super.setState(bytes);
    }
}

export default class LumivoxWam extends WebAudioModule {
    constructor(groupId, audioContext) {
        super(groupId, audioContext);
        this._descriptorUrl = here('./descriptor.json');
        this._guiModuleUrl = here('./gui.js');
    }

    async initialize(state) {
        await this._loadDescriptor();
        const { bytes, module } = await loadWasm();
        this.wasmBytes = bytes;
        this.core = new LumivoxCore(module);
        // An instance that only checks states before the worklet takes them.
        this.checker = this.core.createInstance(this.audioContext.sampleRate);
        await super.initialize();
        if (state) {
            await this.audioNode.setState(state);
        }
        return this;
    }

    async createAudioNode(initialState) {
        await LumivoxNode.addModules(this.audioContext, this.moduleId);
        const node = new LumivoxNode(this, {
            numberOfInputs: 0,
            numberOfOutputs: 1,
            outputChannelCount: [2],
            processorOptions: { wasmBytes: this.wasmBytes },
        });
        await node._initialize();
        if (initialState) {
            await node.setState(initialState);
        }
        return node;
    }
}
