// The --list table: every parameter as the module reports it through its
// binary interface. Main thread.
#pragma once

#include <string>

#include "vst_module.h"

std::string parameterListing(const VstModule& module);
