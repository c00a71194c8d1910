// The state's binary form (the same bytes every format saves) as text, for
// hosts and pages that keep states as JSON or in local storage.

export const kStateKey = 'lumivoxState';

export function stateToText(bytes) {
    let binary = '';
    for (const byte of bytes) {
        binary += String.fromCharCode(byte);
    }
    return btoa(binary);
}

export function stateFromText(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) {
        bytes[i] = binary.charCodeAt(i);
    }
    return bytes;
}

// The bytes of a state as a host hands it back: { lumivoxState: base64 },
// the bytes themselves, or their buffer; null for anything else.
export function stateBytes(state) {
    if (state instanceof Uint8Array) {
        return state;
    }
    if (state instanceof ArrayBuffer) {
        return new Uint8Array(state);
    }
    if (state && typeof state[kStateKey] === 'string') {
        try {
            return stateFromText(state[kStateKey]);
        } catch {
            return null;
        }
    }
    return null;
}
