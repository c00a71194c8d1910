// The cost of Tuning, as rows beside the render benchmark's: the audio
// callback in Equal, Just and Scale while nothing moves, and in Just while
// held notes glide to new pitches. Benchmark thread.
#pragma once

#include <benchmark/benchmark.h>

// Registers the rows (block 256 only with smoke).
void registerTuningRows(bool smoke);
// Takes the fastest repetition of a row that run reports; false when the run
// is not one of these rows.
bool noteTuningRun(const benchmark::BenchmarkReporter::Run& run);
// The rows side by side and their targets.
void printTuningSummary();
