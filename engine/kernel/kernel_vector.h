// The vector kernel, written once for any width of double lanes: included by
// the SSE2 and the AVX2 kernel, each with its own `Lanes` type (internal to
// that file, so every instantiation stays internal too). Audio thread.
//
// Every value in a lane is a float widened to double, so each step is the
// scalar step: product and sum in double, then a conversion round trip to
// float. Two phases per chunk of samples:
//   1. the oscillators, several partials per vector, one sample after another,
//      every cosine state kept for the chunk (group-major, one row per sample);
//   2. the float accumulation, several samples per vector (samples do not
//      depend on one another), partials added in their fixed order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel_block.h"

namespace lumivox::kernel::vector_detail {

constexpr int32_t kChunkFrames = 64;

template <typename Lanes>
constexpr int kMaxGroups = kPaddedPartials / Lanes::kWidth;

template <typename Lanes>
struct Scratch {
    using V = typename Lanes::V;
    // tile[(group * kChunkFrames + n) * width + lane]: cosine of partial
    // group * width + lane after sample n of the chunk.
    alignas(32) double tile[kMaxGroups<Lanes> * kChunkFrames * Lanes::kWidth];
    alignas(32) double accumulator[kChunkFrames];
};

// Advances kGroups vector groups of oscillators by `frames` samples. The
// groups are independent chains, interleaved so that their latencies overlap.
template <typename Lanes, int kGroups>
void advanceOscillators(typename Lanes::V* cosState, typename Lanes::V* sinState,
                        const typename Lanes::V* epsilon, double* tile, int32_t frames) {
    using V = typename Lanes::V;
    constexpr std::ptrdiff_t kWidth = Lanes::kWidth;
    V c[kGroups];
    V s[kGroups];
    V e[kGroups];
#pragma GCC unroll 16
    for (int g = 0; g < kGroups; ++g) {
        c[g] = cosState[g];
        s[g] = sinState[g];
        e[g] = epsilon[g];
    }
    for (int32_t n = 0; n < frames; ++n) {
#pragma GCC unroll 16
        for (int g = 0; g < kGroups; ++g) {
            c[g] = Lanes::roundToFloat(Lanes::sub(c[g], Lanes::mul(s[g], e[g])));
            s[g] = Lanes::roundToFloat(Lanes::add(s[g], Lanes::mul(c[g], e[g])));
            Lanes::store(tile + ((g * kChunkFrames) + n) * kWidth, c[g]);
        }
    }
#pragma GCC unroll 16
    for (int g = 0; g < kGroups; ++g) {
        cosState[g] = c[g];
        sinState[g] = s[g];
    }
}

// Chooses the unrolled oscillator loop for a run-time group count.
template <typename Lanes, int kGroups>
void advanceGroups(int groups, typename Lanes::V* cosState, typename Lanes::V* sinState,
                   const typename Lanes::V* epsilon, double* tile, int32_t frames) {
    if constexpr (kGroups > 0) {
        if (groups == kGroups) {
            advanceOscillators<Lanes, kGroups>(cosState, sinState, epsilon, tile, frames);
        } else {
            advanceGroups<Lanes, kGroups - 1>(groups, cosState, sinState, epsilon, tile, frames);
        }
    }
}

// Adds the terms of partials first to first + inGroup - 1 (one vector group)
// to the accumulators of the chunk, in order.
template <typename Lanes, bool kMidi>
void accumulateGroup(const KernelBlock& block, int first, int inGroup, const double* groupTile,
                     double* accumulator, int32_t vectors) {
    using V = typename Lanes::V;
    constexpr std::ptrdiff_t kWidth = Lanes::kWidth;
    const V gain = Lanes::broadcast(block.gain);
    V level[kWidth];
    V velocity[kWidth];
    for (int j = 0; j < kWidth; ++j) {
        level[j] = Lanes::broadcast(block.level[first + j]);
        velocity[j] = Lanes::broadcast(block.velocity[first + j]);
    }
    for (int32_t q = 0; q < vectors; ++q) {
        V cosine[kWidth];
        Lanes::transpose(groupTile + q * kWidth * kWidth, cosine);
        V sum = Lanes::load(accumulator + q * kWidth);
#pragma GCC unroll 4
        for (int j = 0; j < inGroup; ++j) {
            V term = Lanes::mul(level[j], cosine[j]);
            if constexpr (kMidi) {
                term = Lanes::mul(term, velocity[j]);
            }
            term = Lanes::mul(term, gain);
            sum = Lanes::roundToFloat(Lanes::add(sum, term));
        }
        Lanes::store(accumulator + q * kWidth, sum);
    }
}

template <typename Lanes, bool kMidi>
void accumulateChunk(const KernelBlock& block, int groups, Scratch<Lanes>& scratch,
                     int32_t frames) {
    constexpr std::ptrdiff_t kWidth = Lanes::kWidth;
    const auto vectors = static_cast<int32_t>((frames + kWidth - 1) / kWidth);
    for (int32_t q = 0; q < vectors; ++q) {
        Lanes::store(scratch.accumulator + q * kWidth, Lanes::zero());
    }
    for (int g = 0; g < groups; ++g) {
        const int first = g * Lanes::kWidth;
        const int remaining = block.count - first;
        const double* groupTile = scratch.tile + g * (kChunkFrames * kWidth);
        if (remaining >= Lanes::kWidth) {
            // A full group: the constant trip count lets the loop unroll.
            accumulateGroup<Lanes, kMidi>(block, first, Lanes::kWidth, groupTile,
                                          scratch.accumulator, vectors);
        } else {
            accumulateGroup<Lanes, kMidi>(block, first, remaining, groupTile,
                                          scratch.accumulator, vectors);
        }
    }
}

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

template <typename Lanes, bool kMidi>
bool renderChunks(KernelBlock& block, float* out, int32_t frames) {
    using V = typename Lanes::V;
    constexpr std::ptrdiff_t kWidth = Lanes::kWidth;
    constexpr int kGroupsMax = kMaxGroups<Lanes>;
    const int groups = (block.count + Lanes::kWidth - 1) / Lanes::kWidth;

    V cosState[kGroupsMax];
    V sinState[kGroupsMax];
    V epsilon[kGroupsMax];
    for (int g = 0; g < groups; ++g) {
        cosState[g] = Lanes::loadFloats(block.cosState + g * kWidth);
        sinState[g] = Lanes::loadFloats(block.sinState + g * kWidth);
        epsilon[g] = Lanes::load(block.epsilon + g * kWidth);
    }

    Scratch<Lanes> scratch;
    bool reachedFullScale = false;
    for (int32_t start = 0; start < frames; start += kChunkFrames) {
        const int32_t length = frames - start < kChunkFrames ? frames - start : kChunkFrames;
        advanceGroups<Lanes, kGroupsMax>(groups, cosState, sinState, epsilon, scratch.tile,
                                         length);
        // Rows past the end of a short chunk are summed but never stored; give
        // them defined values.
        const auto padded = static_cast<int32_t>((length + kWidth - 1) / kWidth * kWidth);
        for (int g = 0; g < groups; ++g) {
            for (int32_t n = length; n < padded; ++n) {
                Lanes::store(scratch.tile + ((g * kChunkFrames) + n) * kWidth, Lanes::zero());
            }
        }
        accumulateChunk<Lanes, kMidi>(block, groups, scratch, length);
        reachedFullScale = emitChunk<Lanes>(scratch.accumulator, out + start, length) ||
                           reachedFullScale;
    }

    for (int g = 0; g < groups; ++g) {
        Lanes::storeFloats(block.cosState + g * kWidth, cosState[g]);
        Lanes::storeFloats(block.sinState + g * kWidth, sinState[g]);
    }
    return reachedFullScale;
}

template <typename Lanes>
bool render(KernelBlock& block, float* out, int32_t frames) {
    return block.midiMode ? renderChunks<Lanes, true>(block, out, frames)
                          : renderChunks<Lanes, false>(block, out, frames);
}

}  // namespace lumivox::kernel::vector_detail
