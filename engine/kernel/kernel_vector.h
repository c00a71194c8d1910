// The vector kernel, written once for any width of double lanes: included by
// the SSE2 and the AVX2 kernel, each with its own `Lanes` type (internal to
// that file, so every instantiation stays internal too). Audio thread.
//
// Every value in a lane is a float widened to double, so each step is the
// scalar step: product and sum in double, then a rounding to float. Lanes
// that allow it round by splitting (split_rounding.h) wherever a chunk's
// checks show that to be exact, and by the conversion round trip elsewhere.
// Samples go in chunks, and each chunk has two phases:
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
#include "split_rounding.h"

namespace lumivox::kernel::vector_detail {

constexpr int32_t kChunkFrames = 32;
static_assert(kFramesPerCheck % kChunkFrames == 0);
// Up to this many vector groups the two phases are interleaved; past it the
// interleaving costs registers that SSE2 does not have.
constexpr int kInterleavedGroupsMax = 4;

template <typename Lanes>
constexpr int kMaxGroups = kPaddedPartials / Lanes::kWidth;
// The states of this many groups fit the sixteen vector registers with room to
// work; more run as two passes over each chunk, which is faster than one pass
// that spills.
constexpr int kGroupsPerPass = 7;

template <typename Lanes>
struct Scratch {
    // tile[buffer][(group * kChunkFrames + n) * width + lane]: cosine of
    // partial group * width + lane after sample n of a chunk; one buffer is
    // filled while the other is summed.
    alignas(32) double tile[2][kMaxGroups<Lanes> * kChunkFrames * Lanes::kWidth];
    alignas(32) double accumulator[kChunkFrames];
};

enum class Rounding {
    kConversion,  // the conversion round trip
    kSplit,       // splitting (split_rounding.h)
    kFusedSplit,  // splitting with a fused multiply-add (split_rounding.h)
};

// The oscillators are latency-bound chains, and the fused split is one step
// shorter. The float sums are bound by throughput instead, and the plain
// split spreads them over adders and multipliers, where the fused form would
// load only the multipliers.
template <typename Lanes, bool kSplit>
constexpr Rounding kOscillatorRounding =
    !kSplit ? Rounding::kConversion
            : (Lanes::kFusedMultiplyAdd ? Rounding::kFusedSplit : Rounding::kSplit);
template <bool kSplit>
constexpr Rounding kSumRounding = kSplit ? Rounding::kSplit : Rounding::kConversion;

// Rounds every lane to float.
template <typename Lanes, Rounding kRounding>
typename Lanes::V roundToFloat(typename Lanes::V x) {
    if constexpr (kRounding == Rounding::kFusedSplit) {
        const auto t = Lanes::mul(x, Lanes::broadcast(kFusedSplitter));
        return Lanes::multiplySubtract(x, Lanes::broadcast(kFusedSplitScale), t);
    } else if constexpr (kRounding == Rounding::kSplit) {
        const auto t = Lanes::mul(x, Lanes::broadcast(kSplitter));
        return Lanes::sub(t, Lanes::sub(t, x));
    } else {
        return Lanes::roundToFloat(x);
    }
}

// c - s * e and s + c * e, where the product is exact (two floats): fused
// where the lanes can, which gives the same result one step sooner.
template <typename Lanes>
typename Lanes::V minusExactProduct(typename Lanes::V c, typename Lanes::V s, typename Lanes::V e) {
    if constexpr (Lanes::kFusedMultiplyAdd) {
        return Lanes::negatedMultiplyAdd(s, e, c);
    } else {
        return Lanes::sub(c, Lanes::mul(s, e));
    }
}
template <typename Lanes>
typename Lanes::V plusExactProduct(typename Lanes::V s, typename Lanes::V c, typename Lanes::V e) {
    if constexpr (Lanes::kFusedMultiplyAdd) {
        return Lanes::multiplyAdd(c, e, s);
    } else {
        return Lanes::add(s, Lanes::mul(c, e));
    }
}

// The oscillators of kGroups vector groups, independent chains kept in
// registers across the whole call.
template <typename Lanes, int kGroups>
struct Oscillators {
    using V = typename Lanes::V;
    static constexpr std::ptrdiff_t kWidth = Lanes::kWidth;

    V c[kGroups];
    V s[kGroups];
    V e[kGroups];
    const int firstGroup;

    Oscillators(const KernelBlock& block, int firstGroup) : firstGroup(firstGroup) {
        const std::ptrdiff_t first = firstGroup * kWidth;
#pragma GCC unroll 16
        for (int g = 0; g < kGroups; ++g) {
            c[g] = Lanes::loadFloats(block.cosState + first + g * kWidth);
            s[g] = Lanes::loadFloats(block.sinState + first + g * kWidth);
            e[g] = Lanes::load(block.epsilon + first + g * kWidth);
        }
    }

    void storeTo(KernelBlock& block) const {
        const std::ptrdiff_t first = firstGroup * kWidth;
#pragma GCC unroll 16
        for (int g = 0; g < kGroups; ++g) {
            Lanes::storeFloats(block.cosState + first + g * kWidth, c[g]);
            Lanes::storeFloats(block.sinState + first + g * kWidth, s[g]);
        }
    }

    // Whether rounding by splitting gives the conversion's bits at every step
    // of the next kFramesPerCheck samples (split_rounding.h tells why these
    // conditions suffice).
    [[nodiscard]] bool splitRoundingExact() const {
        const V zero = Lanes::zero();
        const V smallestNormal = Lanes::broadcast(kSmallestNormalFloat);
        bool exact = true;
#pragma GCC unroll 16
        for (int g = 0; g < kGroups; ++g) {
            const V magnitude = Lanes::abs(e[g]);
            const V squares = Lanes::add(Lanes::mul(c[g], c[g]), Lanes::mul(s[g], s[g]));
            const V invariant = Lanes::sub(squares, Lanes::mul(Lanes::mul(e[g], c[g]), s[g]));
            const V still = Lanes::equal(e[g], zero);
            const V turning = Lanes::both(
                Lanes::both(Lanes::atLeast(magnitude, Lanes::broadcast(kSmallestFastEpsilon)),
                            Lanes::atMost(magnitude, Lanes::broadcast(kLargestFastEpsilon))),
                Lanes::both(Lanes::atLeast(invariant, Lanes::broadcast(kSmallestFastInvariant)),
                            Lanes::atMost(invariant, Lanes::broadcast(kLargestFastInvariant))));
            const V normalCos = Lanes::either(Lanes::atLeast(Lanes::abs(c[g]), smallestNormal),
                                              Lanes::positiveZero(c[g]));
            const V normalSin = Lanes::either(Lanes::atLeast(Lanes::abs(s[g]), smallestNormal),
                                              Lanes::positiveZero(s[g]));
            const V lanesExact =
                Lanes::both(Lanes::either(still, turning), Lanes::both(normalCos, normalSin));
            exact = Lanes::allSet(lanesExact) && exact;
        }
        return exact;
    }

    // Whether, with the oscillators rounding by splitting, the float sums of
    // the chunk may too: every lane's terms are 0 or too large for a sum to
    // cancel below the normal floats (split_rounding.h), and small enough
    // never to overflow. Only a still oscillator's part depends on the
    // states; dependsOnStates tells whether one took part, and without one
    // the answer holds for the whole layout.
    template <bool kMidi>
    [[nodiscard]] bool termsAllowSplit(const KernelBlock& block, bool& dependsOnStates) const {
        const V zero = Lanes::zero();
        const V gain = Lanes::abs(Lanes::broadcast(block.gain));
        const V smallestTerm = Lanes::broadcast(kSmallestFastTerm);
        bool exact = true;
#pragma GCC unroll 16
        for (int g = 0; g < kGroups; ++g) {
            const std::ptrdiff_t at = (static_cast<std::ptrdiff_t>(firstGroup) + g) * kWidth;
            V weight = Lanes::mul(Lanes::abs(Lanes::load(block.level + at)), gain);
            if constexpr (kMidi) {
                weight = Lanes::mul(weight, Lanes::abs(Lanes::load(block.velocity + at)));
            }
            const V turningFloor =
                Lanes::mul(Lanes::abs(e[g]), Lanes::broadcast(kSmallestCosinePerEpsilon));
            const V turning = Lanes::atLeast(Lanes::mul(weight, turningFloor), smallestTerm);
            const V still = Lanes::both(
                Lanes::equal(e[g], zero),
                Lanes::either(Lanes::equal(c[g], zero),
                              Lanes::atLeast(Lanes::mul(weight, Lanes::mul(Lanes::abs(c[g]),
                                                                           Lanes::broadcast(0.5))),
                                             smallestTerm)));
            const V silent = Lanes::equal(weight, zero);
            const V lanesExact =
                Lanes::both(Lanes::atMost(weight, Lanes::broadcast(kLargestFastWeight)),
                            Lanes::either(silent, Lanes::either(turning, still)));
            exact = Lanes::allSet(lanesExact) && exact;
            dependsOnStates =
                dependsOnStates || Lanes::anySet(Lanes::andNot(silent, Lanes::equal(e[g], zero)));
        }
        return exact;
    }

    // Advances `length` samples, keeping each sample's cosines as a row of
    // the tile, and calls between() after every kWidth samples. The loop
    // works on local copies: vector stores may alias anything, and through
    // the members every tile store would force the states back to memory.
    template <bool kSplit, typename Between>
    void advanceChunk(double* chunkTile, int32_t length, Between&& between) {
        double* tile = chunkTile + static_cast<std::ptrdiff_t>(firstGroup) * kChunkFrames * kWidth;
        if constexpr (kSplit == Lanes::kSplitRounding && Lanes::template kRegisterLoop<kGroups>) {
            // These lanes have a loop of their own for this many groups, in
            // the rounding they prefer. It calls nothing in between, which
            // only interleaved renders need.
            static_assert(kGroups > kInterleavedGroupsMax);
            if (length > 0) {
                Lanes::template advanceInRegisters<kGroups>(c, s, e, tile, length);
            }
            return;
        }
        V cl[kGroups];
        V sl[kGroups];
        V el[kGroups];
#pragma GCC unroll 16
        for (int g = 0; g < kGroups; ++g) {
            cl[g] = c[g];
            sl[g] = s[g];
            el[g] = e[g];
        }
        const auto advance = [&](int32_t n) {
#pragma GCC unroll 16
            for (int g = 0; g < kGroups; ++g) {
                constexpr Rounding kRounding = kOscillatorRounding<Lanes, kSplit>;
                cl[g] =
                    roundToFloat<Lanes, kRounding>(minusExactProduct<Lanes>(cl[g], sl[g], el[g]));
                sl[g] =
                    roundToFloat<Lanes, kRounding>(plusExactProduct<Lanes>(sl[g], cl[g], el[g]));
                Lanes::store(tile + ((g * kChunkFrames) + n) * kWidth, cl[g]);
            }
        };
        int32_t n = 0;
        for (; n + kWidth <= length; n += kWidth) {
#pragma GCC unroll 4
            for (int32_t i = 0; i < kWidth; ++i) {
                advance(n + i);
            }
            between();
        }
        for (; n < length; ++n) {
            advance(n);
        }
#pragma GCC unroll 16
        for (int g = 0; g < kGroups; ++g) {
            c[g] = cl[g];
            s[g] = sl[g];
        }
    }
};

// The frame offsets of the lanes, for the weights of moving amplitudes.
alignas(32) constexpr double kLaneFrames[kMaxLanes] = {0.0, 1.0, 2.0, 3.0};

// Sums one chunk whose cosines are all in its tile, a piece at a time. With
// kRamp each term is the cosine times its frame's weight on the line that
// the block describes (kernel_block.h); those sums always round by
// conversion. A piece is one vector group's terms for kPieceVectors vectors
// of samples: that many independent sums advance together, which hides the
// latency of each rounding (interleaved with oscillators, single vectors fit
// in better). Pieces go group by group, so consecutive pieces are
// independent too; the sums wait in the accumulator between the groups.
template <typename Lanes, bool kMidi, int32_t kPieceVectorCount, bool kRamp>
class ChunkSum {
public:
    using V = typename Lanes::V;
    static constexpr std::ptrdiff_t kWidth = Lanes::kWidth;
    static constexpr int32_t kPieceVectors = kPieceVectorCount;
    static constexpr int32_t kPieceFrames = kPieceVectors * kWidth;
    static_assert(kChunkFrames % kPieceFrames == 0);

    ChunkSum(const KernelBlock& block, double* accumulator)
        : gain(Lanes::broadcast(block.gain)),
          block(block),
          accumulator(accumulator),
          groups((block.count + Lanes::kWidth - 1) / Lanes::kWidth) {
        if constexpr (kOwnCopies && !kRamp) {
            for (int i = 0; i < groups * Lanes::kWidth; ++i) {
                level[i] = Lanes::broadcast(block.level[i]);
                if constexpr (kMidi) {
                    velocity[i] = Lanes::broadcast(block.velocity[i]);
                }
            }
        }
    }

    // Frames past `frames`, up to the next whole piece, must be defined rows
    // of the tile; their sums are computed and never stored.
    void begin(const double* chunkTile, int32_t chunkStart, int32_t frames, bool splitRounding) {
        tile = chunkTile;
        start = chunkStart;
        split = splitRounding;
        pieces = (frames + kPieceFrames - 1) / kPieceFrames;
        group = 0;
        piece = 0;
        if (groups == 0) {
            // Nothing sounds: the chunk is silence, not what the last one left.
            for (int32_t q = 0; q < pieces * kPieceVectors; ++q) {
                Lanes::store(accumulator + q * kWidth, Lanes::zero());
            }
        }
    }

    [[nodiscard]] bool done() const { return group >= groups; }

    void addPieces(int count) {
        if constexpr (Lanes::kSplitRounding) {
            if (split) {
                for (int i = 0; i < count && !done(); ++i) {
                    addPiece<true>();
                }
                return;
            }
        }
        for (int i = 0; i < count && !done(); ++i) {
            addPiece<false>();
        }
    }

    void finish() {
        if constexpr (Lanes::kSplitRounding) {
            if (split) {
                while (!done()) {
                    addPiece<true>();
                }
                return;
            }
        }
        while (!done()) {
            addPiece<false>();
        }
    }

private:
    template <bool kSplit>
    void addPiece() {
        const int first = group * Lanes::kWidth;
        const int inGroup = block.count - first;
        if (inGroup >= Lanes::kWidth) {
            // A full group: the constant trip count lets the loop unroll.
            addTerms<kSplit>(first, Lanes::kWidth);
        } else {
            addTerms<kSplit>(first, inGroup);
        }
        if (++piece == pieces) {
            piece = 0;
            ++group;
        }
    }

    template <bool kSplit>
    void addTerms(int first, int inGroup) const {
        const std::ptrdiff_t pieceStart = static_cast<std::ptrdiff_t>(piece) * kPieceFrames;
        const std::ptrdiff_t firstRow =
            (static_cast<std::ptrdiff_t>(group) * kChunkFrames) + pieceStart;
        double* sums = accumulator + pieceStart;
        V cosine[kPieceVectors][kWidth];
        V sum[kPieceVectors];
#pragma GCC unroll 4
        for (int32_t q = 0; q < kPieceVectors; ++q) {
            Lanes::transpose(tile + ((firstRow + q * kWidth) * kWidth), cosine[q]);
            sum[q] = group == 0 ? Lanes::zero() : Lanes::load(sums + q * kWidth);
        }
        // The frame of each lane of the piece's first vector.
        const V firstFrames = Lanes::add(Lanes::broadcast(static_cast<double>(start + pieceStart)),
                                         Lanes::load(kLaneFrames));
#pragma GCC unroll 4
        for (int j = 0; j < inGroup; ++j) {
            V last{};
            V target{};
            V step{};
            if constexpr (kRamp) {
                last = Lanes::broadcast(block.rampLast[first + j]);
                target = Lanes::broadcast(block.rampTarget[first + j]);
                step = Lanes::broadcast(block.rampStep[first + j]);
            }
#pragma GCC unroll 4
            for (int32_t q = 0; q < kPieceVectors; ++q) {
                V term;
                if constexpr (kRamp) {
                    const V frames =
                        Lanes::add(firstFrames, Lanes::broadcast(static_cast<double>(q * kWidth)));
                    const V weight = Lanes::sub(target, Lanes::mul(Lanes::sub(last, frames), step));
                    term = Lanes::mul(cosine[q][j], weight);
                } else {
                    term = Lanes::mul(levelOf(first + j), cosine[q][j]);
                    if constexpr (kMidi) {
                        term = Lanes::mul(term, velocityOf(first + j));
                    }
                    term = Lanes::mul(term, gain);
                }
                sum[q] = roundToFloat<Lanes, kSumRounding<kSplit>>(Lanes::add(sum[q], term));
            }
        }
#pragma GCC unroll 4
        for (int32_t q = 0; q < kPieceVectors; ++q) {
            Lanes::store(sums + q * kWidth, sum[q]);
        }
    }

    V levelOf(int i) const {
        if constexpr (kOwnCopies) {
            return level[i];
        } else {
            return Lanes::load(block.levelLanes[i]);
        }
    }
    V velocityOf(int i) const {
        if constexpr (kOwnCopies) {
            return velocity[i];
        } else {
            return Lanes::load(block.velocityLanes[i]);
        }
    }

    // Lanes narrower than the block's copies fill their own on every call,
    // which is cheaper than loading half of each wide copy.
    static constexpr bool kOwnCopies = Lanes::kWidth < kMaxLanes;
    const V gain;
    V level[kOwnCopies ? kPaddedPartials : 1];
    V velocity[kOwnCopies ? kPaddedPartials : 1];
    const KernelBlock& block;
    double* accumulator;
    const double* tile = nullptr;
    std::ptrdiff_t start = 0;
    const int groups;
    int32_t pieces = 0;
    int group = 0;
    int32_t piece = 0;
    bool split = false;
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

// One chunk of one pass of oscillators, rounding by splitting if `split`.
template <typename Lanes, int kGroups, typename Between>
void advance(Oscillators<Lanes, kGroups>& oscillators, bool split, double* tile, int32_t length,
             Between&& between) {
    if constexpr (Lanes::kSplitRounding) {
        if (split) {
            oscillators.template advanceChunk<true>(tile, length, between);
            return;
        }
    }
    oscillators.template advanceChunk<false>(tile, length, between);
}

template <typename Lanes, bool kMidi, bool kRamp, int kGroups>
bool renderChunks(KernelBlock& block, float* out, int32_t frames) {
    constexpr std::ptrdiff_t kWidth = Lanes::kWidth;
    constexpr bool kInterleaved = kGroups <= kInterleavedGroupsMax;
    constexpr int kFirstPass = kGroups <= kGroupsPerPass ? kGroups : (kGroups + 1) / 2;
    constexpr int kSecondPass = kGroups - kFirstPass;
    Oscillators<Lanes, kFirstPass> oscillators(block, 0);
    // Unused (one group wide, loaded from group 0) when a single pass holds
    // them all.
    Oscillators<Lanes, (kSecondPass > 0 ? kSecondPass : 1)> secondPass(
        block, kSecondPass > 0 ? kFirstPass : 0);
    // The weights and coefficients, which decide this, hold for the call, and
    // for the layout unless a still oscillator's state takes part.
    bool termsAllowSplit = false;
    if constexpr (Lanes::kSplitRounding && !kRamp) {
        if (block.splitTerms == SplitTerms::kUnknown) {
            bool dependsOnStates = false;
            termsAllowSplit = oscillators.template termsAllowSplit<kMidi>(block, dependsOnStates) &&
                              (kSecondPass == 0 ||
                               secondPass.template termsAllowSplit<kMidi>(block, dependsOnStates));
            if (!dependsOnStates) {
                block.splitTerms = termsAllowSplit ? SplitTerms::kAllowed : SplitTerms::kRefused;
            }
        } else {
            termsAllowSplit = block.splitTerms == SplitTerms::kAllowed;
        }
    }
    bool splitFirstPass = false;
    bool splitSecondPass = false;
    Scratch<Lanes> scratch;
    using Sum = ChunkSum<Lanes, kMidi, kInterleaved ? 1 : 4, kRamp>;
    Sum sum(block, scratch.accumulator);
    bool reachedFullScale = false;

    // The chunk being summed while the next one's oscillators run.
    bool summing = false;
    int32_t summedStart = 0;
    int32_t summedLength = 0;
    int buffer = 0;
    for (int32_t start = 0; start < frames; start += kChunkFrames) {
        const int32_t length = frames - start < kChunkFrames ? frames - start : kChunkFrames;
        double* tile = scratch.tile[buffer];
        // Spreads the previous chunk's pieces evenly over this chunk: there
        // are kGroups of them for every kPieceVectors calls.
        int credit = 0;
        const auto sumSome = [&] {
            if (kInterleaved && summing) {
                credit += kGroups;
                sum.addPieces(credit / Sum::kPieceVectors);
                credit %= Sum::kPieceVectors;
            }
        };
        // A check holds for kFramesPerCheck samples (split_rounding.h).
        if constexpr (Lanes::kSplitRounding) {
            if (start % kFramesPerCheck == 0) {
                splitFirstPass = oscillators.splitRoundingExact();
                splitSecondPass = kSecondPass == 0 || secondPass.splitRoundingExact();
            }
        }
        advance(oscillators, splitFirstPass, tile, length, sumSome);
        if constexpr (kSecondPass > 0) {
            advance(secondPass, splitSecondPass, tile, length, [] {});
        }
        const bool splitSums = splitFirstPass && splitSecondPass && termsAllowSplit;
        // Rows past the end of a short chunk are summed but never stored; give
        // them defined values.
        constexpr int32_t kPieceFrames = Sum::kPieceFrames;
        const int32_t padded = (length + kPieceFrames - 1) / kPieceFrames * kPieceFrames;
        for (int g = 0; g < kGroups; ++g) {
            for (int32_t row = length; row < padded; ++row) {
                Lanes::store(tile + ((g * kChunkFrames) + row) * kWidth, Lanes::zero());
            }
        }
        if constexpr (!kInterleaved) {
            sum.begin(tile, start, length, splitSums);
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
        sum.begin(tile, start, length, splitSums);
        summing = true;
        summedStart = start;
        summedLength = length;
        buffer ^= 1;
    }
    if (summing) {
        sum.finish();
        reachedFullScale = emitChunk<Lanes>(scratch.accumulator, out + summedStart, summedLength) ||
                           reachedFullScale;
    }

    oscillators.storeTo(block);
    if constexpr (kSecondPass > 0) {
        secondPass.storeTo(block);
    }
    return reachedFullScale;
}

// Chooses the unrolled render for a run-time group count.
template <typename Lanes, bool kMidi, bool kRamp, int kGroups>
bool renderGroups(int groups, KernelBlock& block, float* out, int32_t frames) {
    if constexpr (kGroups > 1) {
        if (groups < kGroups) {
            return renderGroups<Lanes, kMidi, kRamp, kGroups - 1>(groups, block, out, frames);
        }
    }
    return renderChunks<Lanes, kMidi, kRamp, kGroups>(block, out, frames);
}

template <typename Lanes, bool kMidi, bool kRamp>
bool renderMode(KernelBlock& block, float* out, int32_t frames) {
    const int groups = (block.count + Lanes::kWidth - 1) / Lanes::kWidth;
    return renderGroups<Lanes, kMidi, kRamp, kMaxGroups<Lanes>>(groups, block, out, frames);
}

// While amplitudes move: the weights carry velocity and gain, one form for
// both modes.
template <typename Lanes>
bool renderRamped(KernelBlock& block, float* out, int32_t frames) {
    return renderMode<Lanes, false, true>(block, out, frames);
}

template <typename Lanes>
bool render(KernelBlock& block, float* out, int32_t frames) {
    return block.midiMode ? renderMode<Lanes, true, false>(block, out, frames)
                          : renderMode<Lanes, false, false>(block, out, frames);
}

}  // namespace lumivox::kernel::vector_detail
