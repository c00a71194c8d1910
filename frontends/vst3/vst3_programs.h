// The factory presets as a VST3 host lists them: one program list of the
// root unit (IUnitInfo), chosen through a program-change parameter, which
// hosts read as the list of programs and never automate. The parameter sits
// after every other in the list and takes an ID above theirs, so that no
// existing index or ID moves, and it is no part of the saved state. Pure
// functions of the core's preset list; any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "vst3_parameters.h"

namespace vst3_programs {

// Above the table's rows and the hidden controllers' IDs.
inline constexpr uint32_t kParamId = 0x20000;
// Its position in the controller's list: after every other parameter.
inline constexpr int32_t kParamIndex = vst3_parameters::kCount;
inline constexpr int32_t kListedParams = vst3_parameters::kCount + 1;
inline constexpr int32_t kRootUnit = 0;
inline constexpr int32_t kListId = 1;

[[nodiscard]] int32_t count();
// The program's name, or none for a position outside the list.
[[nodiscard]] const char* name(int32_t program);
// The program a normalized value stands for (the nearest step).
[[nodiscard]] int32_t programOf(double normalized);
[[nodiscard]] double valueOf(int32_t program);
// The program named text, or none.
[[nodiscard]] std::optional<int32_t> programNamed(const char* text);

}  // namespace vst3_programs
