// The --list table: every parameter as the module reports it through its
// binary interface and, for Lumivox, its value as Lumivox's texts read it.
// Main thread.
#pragma once

#include <string>

#include "vst_module.h"

std::string parameterListing(const VstModule& module);
