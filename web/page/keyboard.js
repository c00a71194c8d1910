// The computer keyboard as a piano of two rows, each an octave and a bit
// from its C (Z for the lower, Q for the upper one), with the black keys on
// the row above each; [ and ] shift both rows by an octave. Also drawn as
// keys that a pointer plays. It calls noteOn and noteOff with MIDI notes.

// Lower row from Z and the row above it; upper row from Q and the digits.
const kLowerRow = ['z', 's', 'x', 'd', 'c', 'v', 'g', 'b', 'h', 'n', 'j', 'm', ',', 'l', '.', ';', '/'];
const kUpperRow = ['q', '2', 'w', '3', 'e', 'r', '5', 't', '6', 'y', '7', 'u', 'i', '9', 'o', '0', 'p'];
const kBlack = new Set([1, 3, 6, 8, 10]);
const kNoteNames = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];

export class ComputerKeyboard {
    constructor({ piano, octaveLabel, noteOn, noteOff }) {
        this.noteOn = noteOn;
        this.noteOff = noteOff;
        this.octaveLabel = octaveLabel;
        this.baseNote = 48;  // C3 on Z
        this.sounding = new Map();  // key or pointer -> note
        this.keyOffsets = new Map();
        kLowerRow.forEach((key, offset) => this.keyOffsets.set(key, offset));
        kUpperRow.forEach((key, offset) => this.keyOffsets.set(key, offset + 12));
        this.piano = piano;
        this.draw();
        this.showOctave();
    }

    draw() {
        this.piano.textContent = '';
        this.pianoKeys = [];
        const semitones = 29;
        const whites = [...Array(semitones).keys()].filter((s) => !kBlack.has(s % 12)).length;
        let white = 0;
        for (let s = 0; s < semitones; ++s) {
            const element = document.createElement('div');
            const black = kBlack.has(s % 12);
            element.className = `key ${black ? 'black' : 'white'}`;
            const width = 100 / whites;
            element.style.width = `${black ? width * 0.6 : width}%`;
            element.style.left = `${black ? (white - 0.3) * width : white * width}%`;
            if (!black) {
                ++white;
            }
            const label = [...this.keyOffsets].findLast(([, offset]) => offset === s)?.[0];
            if (label) {
                element.innerHTML = `<span>${label.toUpperCase()}</span>`;
            }
            element.dataset.offset = String(s);
            element.addEventListener('pointerdown', (event) => {
                element.setPointerCapture(event.pointerId);
                this.press(`pointer${event.pointerId}`, s);
            });
            const release = (event) => this.release(`pointer${event.pointerId}`);
            element.addEventListener('pointerup', release);
            element.addEventListener('pointercancel', release);
            this.piano.appendChild(element);
            this.pianoKeys.push(element);
        }
    }

    // Answers whether the event was the keyboard's.
    keyDown(event) {
        if (event.ctrlKey || event.metaKey || event.altKey) {
            return false;
        }
        const key = event.key.toLowerCase();
        if (key === '[' || key === ']') {
            if (!event.repeat) {
                this.shift(key === '[' ? -12 : 12);
            }
            return true;
        }
        if (!this.keyOffsets.has(key)) {
            return false;
        }
        if (!event.repeat && !this.sounding.has(key)) {
            this.press(key, this.keyOffsets.get(key));
        }
        return true;
    }

    keyUp(event) {
        const key = event.key.toLowerCase();
        if (this.sounding.has(key)) {
            this.release(key);
            return true;
        }
        return false;
    }

    press(source, offset) {
        const note = this.baseNote + offset;
        if (note < 0 || note > 127) {
            return;
        }
        this.sounding.set(source, { note, offset });
        this.pianoKeys[offset]?.classList.add('down');
        this.noteOn(note);
    }

    release(source) {
        const held = this.sounding.get(source);
        if (!held) {
            return;
        }
        this.sounding.delete(source);
        if (![...this.sounding.values()].some((other) => other.offset === held.offset)) {
            this.pianoKeys[held.offset]?.classList.remove('down');
        }
        this.noteOff(held.note);
    }

    // Every sounding key ends (the page lost the focus, say).
    releaseAll() {
        [...this.sounding.keys()].forEach((source) => this.release(source));
    }

    shift(semitones) {
        const next = this.baseNote + semitones;
        if (next < 0 || next > 96) {
            return;
        }
        this.releaseAll();
        this.baseNote = next;
        this.showOctave();
    }

    showOctave() {
        this.octaveLabel.textContent = `${kNoteNames[this.baseNote % 12]}${Math.floor(this.baseNote / 12) - 1}`;
    }
}
