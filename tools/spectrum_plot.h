// Draws a spectrum as a PNG picture with cairo: logarithmic frequency axis,
// level in dB, the sounding partials marked and labelled. Main thread.
#pragma once

#include <string>
#include <vector>

#include "output_file.h"
#include "spectrum.h"

// Writes the picture to the output's temporary file; throws OutputError
// when cairo cannot write it.
void plotSpectrum(const Spectrum& spectrum, const std::vector<Partial>& partials, const std::string& title,
                  const PendingOutput& output);
