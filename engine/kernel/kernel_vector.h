// The vector kernel, written once for any width of double lanes: included by
// the SSE2 and the AVX2 kernel, each with its own `Lanes` type (internal to
// that file, so every instantiation stays internal too). Audio thread.
//
// Every value in a lane is a float widened to double, so each step is the
// scalar step: product and sum in double, then a conversion round trip to
// float. Samples go in chunks, and each chunk has two phases:
//   1. the oscillators, several partials per vector, one sample after another,
//      every cosine state kept for the chunk (group-major, one row per sample);
//   2. the float accumulation, several samples per vector (samples do not
//      depend on one another), partials added in their fixed order.
// With few partials the oscillators are a few long latency chains and leave
// the processor idle, so the accumulation of one chunk is interleaved with the
// oscillators of the next. With many, their states fill the registers and the
// interleaving would spill them, so the phases run one after the other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel_block.h"

namespace lumivox::kernel::vector_detail {

constexpr int32_t kChunkFrames = 32;
// Up to this many vector groups the two phases are interleaved (measured: a
// gain of 10 to 15 % at 3 to 12 partials, a loss past this on SSE2).
constexpr int kInterleavedGroupsMax = 4;

template <typename Lanes>
constexpr int kMaxGroups = kPaddedPartials / Lanes::kWidth;

template <typename Lanes>
struct Scratch {
    // tile[buffer][(group * kChunkFrames + n) * width + lane]: cosine of
    // partial group * width + lane after sample n of a chunk; one buffer is
    // filled while the other is summed.
    alignas(32) double tile[2][kMaxGroups<Lanes> * kChunkFrames * Lanes::kWidth];
    alignas(32) double accumulator[kChunkFrames];
};

// The oscillators of kGroups vector groups, independent chains kept in
// registers across the whole call.
template <typename Lanes, int kGroups>
struct Oscillators {
    using V = typename Lanes::V;
    static constexpr std::ptrdiff_t kWidth = Lanes::kWidth;

    V c[kGroups];
    V s[kGroups];
    V e[kGroups];

    explicit Oscillators(const KernelBlock& block) {
#pragma GCC unroll 16
        for (int g = 0; g < kGroups; ++g) {
            c[g] = Lanes::loadFloats(block.cosState + g * kWidth);
            s[g] = Lanes::loadFloats(block.sinState + g * kWidth);
            e[g] = Lanes::load(block.epsilon + g * kWidth);
        }
    }

    void storeTo(KernelBlock& block) const {
#pragma GCC unroll 16
        for (int g = 0; g < kGroups; ++g) {
            Lanes::storeFloats(block.cosState + g * kWidth, c[g]);
            Lanes::storeFloats(block.sinState + g * kWidth, s[g]);
        }
    }

    // Advances one sample and keeps its cosines as row n of the tile.
    void advance(double* tile, int32_t n) {
#pragma GCC unroll 16
        for (int g = 0; g < kGroups; ++g) {
            c[g] = Lanes::roundToFloat(Lanes::sub(c[g], Lanes::mul(s[g], e[g])));
            s[g] = Lanes::roundToFloat(Lanes::add(s[g], Lanes::mul(c[g], e[g])));
            Lanes::store(tile + ((g * kChunkFrames) + n) * kWidth, c[g]);
        }
    }
};

// Sums one chunk whose cosines are all in its tile, a piece at a time. A piece
// is one vector group's terms for one vector of samples; pieces go group by
// group, so consecutive pieces are independent sums.
template <typename Lanes, bool kMidi>
class ChunkSum {
public:
    using V = typename Lanes::V;
    static constexpr std::ptrdiff_t kWidth = Lanes::kWidth;

    ChunkSum(const KernelBlock& block, double* accumulator)
        : gain(Lanes::broadcast(block.gain)), block(block), accumulator(accumulator),
          groups((block.count + Lanes::kWidth - 1) / Lanes::kWidth) {
        // Broadcast once per call, not once per piece (SSE2 has no
        // broadcasting load).
        for (int i = 0; i < groups * Lanes::kWidth; ++i) {
            level[i] = Lanes::broadcast(block.level[i]);
            if constexpr (kMidi) {
                velocity[i] = Lanes::broadcast(block.velocity[i]);
            }
        }
    }

    void begin(const double* chunkTile, int32_t frames) {
        tile = chunkTile;
        vectors = static_cast<int32_t>((frames + kWidth - 1) / kWidth);
        group = 0;
        vector = 0;
        if (groups == 0) {
            // Nothing sounds: the chunk is silence, not what the last one left.
            for (int32_t q = 0; q < vectors; ++q) {
                Lanes::store(accumulator + q * kWidth, Lanes::zero());
            }
        }
    }

    [[nodiscard]] bool done() const { return group >= groups; }

    void addPieces(int pieces) {
        for (int i = 0; i < pieces && !done(); ++i) {
            addGroupPieces(vector + 1);
            if (vector == vectors) {
                vector = 0;
                ++group;
            }
        }
    }

    void finish() {
        for (; group < groups; ++group) {
            addGroupPieces(vectors);
            vector = 0;
        }
    }

private:
    // Adds the current group's pieces up to (not including) vector `end`.
    void addGroupPieces(int32_t end) {
        const int first = group * Lanes::kWidth;
        const int inGroup = block.count - first;
        if (inGroup >= Lanes::kWidth) {
            // A full group: the constant trip count lets the loop unroll.
            for (; vector < end; ++vector) {
                addTerms(first, Lanes::kWidth);
            }
        } else {
            for (; vector < end; ++vector) {
                addTerms(first, inGroup);
            }
        }
    }

    void addTerms(int first, int inGroup) const {
        const std::ptrdiff_t firstRow =
            (static_cast<std::ptrdiff_t>(group) * kChunkFrames) + (vector * kWidth);
        const double* rows = tile + (firstRow * kWidth);
        double* sums = accumulator + vector * kWidth;
        V cosine[kWidth];
        Lanes::transpose(rows, cosine);
        V sum = group == 0 ? Lanes::zero() : Lanes::load(sums);
#pragma GCC unroll 4
        for (int j = 0; j < inGroup; ++j) {
            V term = Lanes::mul(level[first + j], cosine[j]);
            if constexpr (kMidi) {
                term = Lanes::mul(term, velocity[first + j]);
            }
            term = Lanes::mul(term, gain);
            sum = Lanes::roundToFloat(Lanes::add(sum, term));
        }
        Lanes::store(sums, sum);
    }

    // Vectors first: no padding between them and the smaller members.
    const V gain;
    V level[kPaddedPartials];
    V velocity[kPaddedPartials];
    const KernelBlock& block;
    double* accumulator;
    const double* tile = nullptr;
    const int groups;
    int32_t vectors = 0;
    int group = 0;
    int32_t vector = 0;
};

// Stores the chunk's samples; returns whether one reached magnitude 1.
template <typename Lanes>
bool emitChunk(const double* accumulator, float* out, int32_t frames) {
    constexpr int kWidth = Lanes::kWidth;
    bool reachedFullScale = false;
    int32_t n = 0;
    for (; n + kWidth <= frames; n += kWidth) {
        const auto sum = Lanes::load(accumulator + n);
        Lanes::storeFloats(out + n, sum);
        reachedFullScale = Lanes::anyFullScale(sum) || reachedFullScale;
    }
    for (; n < frames; ++n) {
        const auto sample = static_cast<float>(accumulator[n]);
        out[n] = sample;
        reachedFullScale = reachedFullScale || sample >= 1.0F || sample <= -1.0F;
    }
    return reachedFullScale;
}

template <typename Lanes, bool kMidi, int kGroups>
bool renderChunks(KernelBlock& block, float* out, int32_t frames) {
    constexpr std::ptrdiff_t kWidth = Lanes::kWidth;
    constexpr bool kInterleaved = kGroups <= kInterleavedGroupsMax;
    Oscillators<Lanes, kGroups> oscillators(block);
    Scratch<Lanes> scratch;
    ChunkSum<Lanes, kMidi> sum(block, scratch.accumulator);
    bool reachedFullScale = false;

    // The chunk being summed while the next one's oscillators run.
    bool summing = false;
    int32_t summedStart = 0;
    int32_t summedLength = 0;
    int buffer = 0;
    for (int32_t start = 0; start < frames; start += kChunkFrames) {
        const int32_t length = frames - start < kChunkFrames ? frames - start : kChunkFrames;
        double* tile = scratch.tile[buffer];
        int32_t n = 0;
        for (; n + kWidth <= length; n += kWidth) {
#pragma GCC unroll 4
            for (int32_t i = 0; i < kWidth; ++i) {
                oscillators.advance(tile, n + i);
            }
            // Spreads the previous chunk's pieces evenly over this chunk.
            if (kInterleaved && summing) {
                sum.addPieces(kGroups);
            }
        }
        for (; n < length; ++n) {
            oscillators.advance(tile, n);
        }
        // Rows past the end of a short chunk are summed but never stored; give
        // them defined values.
        const auto padded = static_cast<int32_t>((length + kWidth - 1) / kWidth * kWidth);
        for (int g = 0; g < kGroups; ++g) {
            for (int32_t row = length; row < padded; ++row) {
                Lanes::store(tile + ((g * kChunkFrames) + row) * kWidth, Lanes::zero());
            }
        }
        if constexpr (!kInterleaved) {
            sum.begin(tile, length);
            sum.finish();
            reachedFullScale =
                emitChunk<Lanes>(scratch.accumulator, out + start, length) || reachedFullScale;
            continue;
        }
        if (summing) {
            sum.finish();
            reachedFullScale =
                emitChunk<Lanes>(scratch.accumulator, out + summedStart, summedLength) ||
                reachedFullScale;
        }
        sum.begin(tile, length);
        summing = true;
        summedStart = start;
        summedLength = length;
        buffer ^= 1;
    }
    if (summing) {
        sum.finish();
        reachedFullScale =
            emitChunk<Lanes>(scratch.accumulator, out + summedStart, summedLength) ||
            reachedFullScale;
    }

    oscillators.storeTo(block);
    return reachedFullScale;
}

// Chooses the unrolled render for a run-time group count.
template <typename Lanes, bool kMidi, int kGroups>
bool renderGroups(int groups, KernelBlock& block, float* out, int32_t frames) {
    if constexpr (kGroups > 1) {
        if (groups < kGroups) {
            return renderGroups<Lanes, kMidi, kGroups - 1>(groups, block, out, frames);
        }
    }
    return renderChunks<Lanes, kMidi, kGroups>(block, out, frames);
}

template <typename Lanes, bool kMidi>
bool renderMode(KernelBlock& block, float* out, int32_t frames) {
    const int groups = (block.count + Lanes::kWidth - 1) / Lanes::kWidth;
    return renderGroups<Lanes, kMidi, kMaxGroups<Lanes>>(groups, block, out, frames);
}

template <typename Lanes>
bool render(KernelBlock& block, float* out, int32_t frames) {
    return block.midiMode ? renderMode<Lanes, true>(block, out, frames)
                          : renderMode<Lanes, false>(block, out, frames);
}

}  // namespace lumivox::kernel::vector_detail
