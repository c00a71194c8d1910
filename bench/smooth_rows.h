// The cost of Smooth, as rows beside the render benchmark's: the audio
// callback with Smooth off, while ramps run on every partial, and after they
// have ended. Benchmark thread.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

// Registers the rows (block 256 only with smoke).
void registerSmoothRows(bool smoke);
// Takes the fastest repetition of a row that run reports; false when the run
// is not one of these rows.
bool noteSmoothRun(const benchmark::BenchmarkReporter::Run& run);
// The rows side by side and their targets.
void printSmoothSummary();
