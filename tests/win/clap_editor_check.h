// The CLAP plug-in's editor opened, dragged and closed in a host window of
// the CLAP render host, on Windows. One thread.
#pragma once

#include <string>
#include <vector>

#include "clap_host.h"

// What went wrong; empty when the editor did all it should.
std::vector<std::string> checkClapEditor(const ClapModule& module);
