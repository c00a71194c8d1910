// An in-place radix-2 FFT, enough for the spectrum picture. Pure arithmetic;
// any thread.
#pragma once

#include <complex>
#include <vector>

// data.size() must be a power of two.
void fftInPlace(std::vector<std::complex<double>>& data);
