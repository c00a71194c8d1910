// The instrument on the main thread, standing in for the plug-in's node
// until the user's first gesture lets audio start: the editor shows and
// changes its values, which the real node then starts from. It renders
// nothing; the instrument's own reports come back as the node's would.
import { stateBytes, stateToText, kStateKey } from '../lumivox-wam/state_codec.js';

export class PendingNode extends EventTarget {
    constructor(core, sampleRate) {
        super();
        this.core = core;
        this.instance = core.createInstance(sampleRate);
    }

    async getParameterValues() {
        const values = {};
        for (const row of this.core.params) {
            values[row.symbol] = { id: row.symbol, value: this.instance.getParam(row.index), normalized: false };
        }
        return values;
    }

    async setParameterValues(values) {
        for (const { id, value } of Object.values(values)) {
            const row = this.core.bySymbol.get(id);
            if (row) {
                this.instance.setParam(row.index, value);
                this.instance.takeReport(row.index);
            }
        }
        this.dispatchReports();
    }

    dispatchReports() {
        for (const row of this.core.params) {
            if (this.instance.takeReport(row.index)) {
                const data = { id: row.symbol, value: this.instance.getParam(row.index), normalized: false };
                this.dispatchEvent(new CustomEvent('wam-automation', { detail: { type: 'wam-automation', data } }));
            }
        }
    }

    async getState() {
        return { [kStateKey]: stateToText(this.instance.saveState()) };
    }

    async setState(state) {
        const bytes = stateBytes(state);
        if (!bytes || !this.instance.restoreState(bytes)) {
            throw new Error('not a Lumivox state');
        }
        this.dispatchReports();
    }
}
