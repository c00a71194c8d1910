// The plug-in's editor in SVG: the native editor's layout drawn from the
// parameter table (a row per switch and continuous parameter: name, track
// or button, normalized value, value text; the menus in a strip below them;
// rows that the table puts after the menus, Smooth first, below the strip),
// scaled to whatever width the page gives it. It changes values only through
// the node, as a host would, and follows what the instrument reports.

const kSvg = 'http://www.w3.org/2000/svg';
const kWidth = 360;
const kFirstRowTop = 40;
const kRowPitch = 16;
const kTrack = { left: 60, width: 130, height: 12 };
const kHandleWidth = 10;
const kMenuStripHeight = 42;

function svg(name, attributes = {}, parent = null) {
    const element = document.createElementNS(kSvg, name);
    for (const [key, value] of Object.entries(attributes)) {
        element.setAttribute(key, String(value));
    }
    parent?.appendChild(element);
    return element;
}

const kStyle = `
.lumivox-editor { display: block; width: 100%; max-width: 1080px; user-select: none;
  font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; }
.lumivox-editor svg { display: block; width: 100%; height: auto; background: #000; }
.lumivox-editor .name { fill: #ffd400; font-size: 9px; }
.lumivox-editor .value { fill: #fff; font-size: 9px; }
.lumivox-editor .number { fill: #aaa; font-size: 8px; }
.lumivox-editor .title { fill: #fff; font-size: 14px; font-weight: bold; }
.lumivox-editor .track { fill: #222; stroke: #777; stroke-width: 0.5; cursor: pointer; }
.lumivox-editor .track:focus { outline: none; stroke: #ffd400; }
.lumivox-editor .track.readonly { cursor: default; }
.lumivox-editor .handle { fill: #ccc; pointer-events: none; }
.lumivox-editor .button { fill: #222; stroke: #777; stroke-width: 0.5; cursor: pointer; }
.lumivox-editor .button.on { fill: #c00; }
.lumivox-editor .box { fill: none; stroke: #777; stroke-width: 0.5; }
.lumivox-editor select { width: 100%; height: 100%; background: #000; color: #aaa;
  border: 1px solid #777; font: inherit; font-size: 9px; text-align: center; }
`;

export class LumivoxEditor {
    // core: a LumivoxCore for the table and texts; node: the plug-in's WamNode
    // (or anything with its parameter calls and wam-automation events);
    // onChange: told of every value that moved.
    constructor(core, node, onChange = () => {}) {
        this.core = core;
        this.node = node;
        this.onChange = onChange;
        this.values = new Map(core.params.map((row) => [row.symbol, row.defaultValue]));
        this.views = new Map();
        this.element = document.createElement('div');
        this.element.className = 'lumivox-editor';
        const style = document.createElement('style');
        style.textContent = kStyle;
        this.element.appendChild(style);
        this.build();
        this.onAutomation = (event) => {
            const { id, value } = event.detail.data;
            this.show(id, value);
            this.onChange(id, value);
        };
        node.addEventListener('wam-automation', this.onAutomation);
        this.lastSetAt = new Map();
        this.refresh();
        this.follow();
    }

    // Values a host sets reach the processor, not the editor: while the
    // editor is on a page, it reads them back a few times a second. A value
    // the user has just set is not overwritten by an answer from before it.
    follow() {
        this.following = setTimeout(async () => {
            if (this.element.isConnected) {
                const asked = performance.now();
                const values = await this.node.getParameterValues(false);
                for (const { id, value } of Object.values(values)) {
                    if (!(this.lastSetAt.get(id) > asked - 250) && value !== this.values.get(id)) {
                        this.show(id, value);
                    }
                }
            }
            this.follow();
        }, 100);
    }

    build() {
        const shown = this.core.params.filter((row) => !row.hidden);
        const menus = shown.filter((row) => row.kind === 'menu');
        const lastMenu = menus.length ? menus[menus.length - 1].index : -1;
        const firstMenu = menus.length ? menus[0].index : Infinity;
        const upper = shown.filter((row) => row.kind !== 'menu' && row.index < firstMenu);
        const lower = shown.filter((row) => row.kind !== 'menu' && row.index > firstMenu);
        // Rows between two menus go with the upper rows, as the editor places them.
        upper.push(...lower.filter((row) => row.index < lastMenu));
        const below = lower.filter((row) => row.index > lastMenu);

        const stripTop = kFirstRowTop + kRowPitch * upper.length + 8;
        const belowTop = stripTop + (menus.length ? kMenuStripHeight : 0);
        const height = belowTop + kRowPitch * below.length + 10;
        this.svg = svg('svg', { viewBox: `0 0 ${kWidth} ${height}`, role: 'group',
            'aria-label': 'Lumivox editor' }, this.element);
        svg('text', { x: 10, y: 24, class: 'title' }, this.svg).textContent = 'Lumivox';
        upper.forEach((row, n) => this.addRow(row, kFirstRowTop + kRowPitch * n));
        const menuWidth = Math.min(150, (kWidth - 20) / Math.max(1, menus.length) - 10);
        menus.forEach((row, n) => this.addMenu(row, 10 + n * (menuWidth + 10), stripTop, menuWidth));
        below.forEach((row, n) => this.addRow(row, belowTop + kRowPitch * n));
    }

    addRow(row, top) {
        const group = svg('g', { 'data-param': row.symbol }, this.svg);
        const name = svg('text', { x: 10, y: top + 10, class: 'name' }, group);
        name.textContent = row.name;
        const view = { row };
        if (row.output) {
            // Reported by the instrument, never set: a track without a handle to move.
            view.control = svg('rect', { x: kTrack.left, y: top, width: kTrack.width, height: kTrack.height,
                class: 'track readonly', role: 'meter', 'aria-label': row.name }, group);
            view.handle = svg('rect', { x: kTrack.left, y: top + 1, width: kHandleWidth,
                height: kTrack.height - 2, class: 'handle' }, group);
        } else if (row.kind === 'switch') {
            view.control = svg('rect', { x: kTrack.left, y: top, width: 24, height: kTrack.height,
                rx: 2, class: 'button', role: 'switch', tabindex: 0, 'aria-label': row.name }, group);
            view.control.addEventListener('click', () => this.set(row, this.values.get(row.symbol) >= 0.5 ? 0 : 1));
            view.control.addEventListener('keydown', (event) => {
                if (event.key === ' ' || event.key === 'Enter') {
                    event.preventDefault();
                    this.set(row, this.values.get(row.symbol) >= 0.5 ? 0 : 1);
                }
            });
        } else {
            view.control = svg('rect', { x: kTrack.left, y: top, width: kTrack.width, height: kTrack.height,
                class: 'track', role: 'slider', tabindex: 0, 'aria-label': row.name }, group);
            view.handle = svg('rect', { x: kTrack.left, y: top + 1, width: kHandleWidth,
                height: kTrack.height - 2, class: 'handle' }, group);
            this.addDrag(view);
        }
        const numberLeft = kTrack.left + kTrack.width + 10;
        svg('rect', { x: numberLeft, y: top, width: 30, height: kTrack.height, class: 'box' }, group);
        view.number = svg('text', { x: numberLeft + 15, y: top + 9, 'text-anchor': 'middle', class: 'number' }, group);
        view.text = svg('text', { x: kWidth - 10, y: top + 10, 'text-anchor': 'end', class: 'value' }, group);
        this.views.set(row.symbol, view);
    }

    addDrag(view) {
        const { row, control } = view;
        const positionAt = (event) => {
            const box = control.getBoundingClientRect();
            const travel = box.width * (1 - kHandleWidth / kTrack.width);
            const x = (event.clientX - box.left - (box.width - travel) / 2) / travel;
            return Math.min(1, Math.max(0, x));
        };
        const setAt = (event) => this.set(row, this.core.unitFromNormalized(row.index, positionAt(event)));
        control.addEventListener('pointerdown', (event) => {
            control.setPointerCapture(event.pointerId);
            control.focus();
            setAt(event);
        });
        control.addEventListener('pointermove', (event) => {
            if (control.hasPointerCapture(event.pointerId)) {
                setAt(event);
            }
        });
        control.addEventListener('keydown', (event) => {
            const step = { ArrowLeft: -0.01, ArrowDown: -0.01, ArrowRight: 0.01, ArrowUp: 0.01 }[event.key];
            if (step !== undefined) {
                event.preventDefault();
                const now = this.core.normalizedFromUnit(row.index, this.values.get(row.symbol));
                this.set(row, this.core.unitFromNormalized(row.index, now + step));
            }
        });
    }

    addMenu(row, left, top, width) {
        const group = svg('g', { 'data-param': row.symbol }, this.svg);
        const name = svg('text', { x: left, y: top + 8, class: 'name' }, group);
        name.textContent = row.name;
        const holder = svg('foreignObject', { x: left, y: top + 12, width, height: 22 }, group);
        const select = document.createElement('select');
        select.setAttribute('aria-label', row.name);
        row.entries.forEach((entry, position) => {
            const option = document.createElement('option');
            option.value = String(position);
            option.textContent = entry;
            select.appendChild(option);
        });
        select.addEventListener('change', () => this.set(row, Number(select.value)));
        holder.appendChild(select);
        this.views.set(row.symbol, { row, select });
    }

    set(row, value) {
        if (Number.isNaN(value)) {
            return;
        }
        this.lastSetAt.set(row.symbol, performance.now());
        this.show(row.symbol, value);
        this.onChange(row.symbol, value);
        this.node.setParameterValues({ [row.symbol]: { id: row.symbol, value, normalized: false } });
    }

    show(symbol, value) {
        const view = this.views.get(symbol);
        if (!view) {
            return;
        }
        this.values.set(symbol, value);
        const { row } = view;
        if (view.select) {
            view.select.value = String(Math.round(value));
            return;
        }
        const normalized = this.core.normalizedFromUnit(row.index, value);
        if (view.handle) {
            view.handle.setAttribute('x', String(kTrack.left + normalized * (kTrack.width - kHandleWidth)));
            view.control.setAttribute('aria-valuenow', String(value));
        } else {
            view.control.classList.toggle('on', value >= 0.5);
            view.control.setAttribute('aria-checked', String(value >= 0.5));
        }
        view.number.textContent = normalized.toFixed(2);
        view.text.textContent = this.core.valueText(row.index, value);
    }

    // Reads every value from the node again (after a state was restored).
    async refresh() {
        const values = await this.node.getParameterValues(false);
        for (const { id, value } of Object.values(values)) {
            this.show(id, value);
        }
    }

    // Shows and changes another node's values from now on.
    async rebind(node) {
        this.node.removeEventListener('wam-automation', this.onAutomation);
        this.node = node;
        node.addEventListener('wam-automation', this.onAutomation);
        await this.refresh();
    }

    destroy() {
        clearTimeout(this.following);
        this.node.removeEventListener('wam-automation', this.onAutomation);
        this.element.remove();
    }
}

// The WAM GUI module's entry: the editor of a plug-in instance.
export function createElement(plugin) {
    const editor = new LumivoxEditor(plugin.core, plugin.audioNode);
    editor.element.lumivoxEditor = editor;
    return editor.element;
}
