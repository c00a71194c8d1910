// The module's embedded resources by id, the stand-in for a resource section:
// the build turns resource files into byte arrays and registers them here.
// Registration and look-up happen on the UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Keeps the first registration of an id; the bytes must outlive the process.
void registerResource(int32_t id, std::span<const uint8_t> bytes);
// Empty when no resource has that id.
std::span<const uint8_t> findResource(int32_t id);
