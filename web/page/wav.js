// Two channels of float samples as a 32-bit float WAV file, as the render
// tool writes them.
export function floatWav(channels, sampleRate) {
    const frames = channels[0].length;
    const dataBytes = frames * 8;
    const buffer = new ArrayBuffer(44 + dataBytes);
    const view = new DataView(buffer);
    const text = (offset, value) => [...value].forEach((c, i) => view.setUint8(offset + i, c.charCodeAt(0)));
    text(0, 'RIFF');
    view.setUint32(4, 36 + dataBytes, true);
    text(8, 'WAVE');
    text(12, 'fmt ');
    view.setUint32(16, 16, true);
    view.setUint16(20, 3, true);  // IEEE float
    view.setUint16(22, 2, true);
    view.setUint32(24, sampleRate, true);
    view.setUint32(28, sampleRate * 8, true);
    view.setUint16(32, 8, true);
    view.setUint16(34, 32, true);
    text(36, 'data');
    view.setUint32(40, dataBytes, true);
    for (let i = 0; i < frames; ++i) {
        view.setFloat32(44 + 8 * i, channels[0][i], true);
        view.setFloat32(48 + 8 * i, channels[1][i], true);
    }
    return new Blob([buffer], { type: 'audio/wav' });
}
