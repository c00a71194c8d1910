/*
 * Both readers trim their text, parse it with std::from_chars and accept it only if the number
 * uses up everything left, then pass the result through clampScale.
 */
#include "desktop_scale.h"

#include <charconv>
#include <cmath>

#include "gui_types.h"

namespace {

// The text without the spaces and the end of string around it.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    text.remove_prefix(first);
    // The length of 5 keeps the NUL in the set; without it the view would end before it.
    const auto last = text.find_last_not_of(std::string_view(" \t\r\n\0", 5));
    // If only NULs are left, last is npos and last + 1 wraps to 0, giving an empty view.
    return text.substr(0, last + 1);
}

}  // namespace

std::optional<double> scaleOfGdkScale(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    const std::string_view digits = trimmed(text);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Parsing "1.5" stops at the point, so end falls short and the text is refused, not read as 1.
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
        value < 1) {
        return std::nullopt;
    }
    return clampScale(value);
}

std::optional<double> scaleOfDpi(std::string_view text) {
    const std::string_view number = trimmed(text);
    double dpi = 0.0;
    // Whatever the program's locale: the resource is written with a point.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), dpi);
    // std::from_chars also accepts "inf" and "nan", hence the isfinite test.
    if (number.empty() || error != std::errc{} || end != number.data() + number.size() ||
        !std::isfinite(dpi) || dpi <= 0.0) {
        return std::nullopt;
    }
    // 110 dpi gives 4.58 quarters, rounded to 5, so 1.25.
    return clampScale(std::round(dpi / 96.0 * 4.0) / 4.0);
}
