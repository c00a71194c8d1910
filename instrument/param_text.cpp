#include "param_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void ParamText::append(std::string_view text) {
    const size_t taken = std::min(text.size(), kCapacity - length);
    std::memcpy(chars.data() + length, text.data(), taken);
    length += taken;
    chars[length] = '\0';
}

namespace param_text {

namespace {

// Sign, integer digits and '.' come first; the fraction gets the rest of the
// eight characters. Rounding can carry into a new integer digit, in which
// case one fraction digit less is shown. What does not fit in fixed
// notation is shown in exponent notation.
ParamText fixedWidthNumber(float value) {
    if (!std::isfinite(value)) {
        return ParamText(std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf"));
    }
    std::array<char, 64> digits{};
    const auto v = static_cast<double>(value);
    constexpr auto kWidth = static_cast<int>(kNumberWidth);
    for (int fraction = kWidth - 2; fraction >= 0; --fraction) {
        std::snprintf(digits.data(), digits.size(), "%#.*f", fraction, v);  // '#' keeps the point
        const char* point = std::strchr(digits.data(), '.');
        if (point != nullptr && (point - digits.data()) + 1 + fraction == kWidth) {
            return ParamText(digits.data());
        }
    }
    std::snprintf(digits.data(), digits.size(), "%.1e", v);
    return ParamText(std::string_view(digits.data()).substr(0, kNumberWidth));
}

ParamText decibelText(float level) {
    if (level <= 0.0F) {
        return ParamText("-oo");
    }
    return fixedWidthNumber(static_cast<float>(20.0 * std::log10(static_cast<double>(level))));
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The whole of text as a finite number.
std::optional<double> wholeNumber(std::string_view text) {
    std::array<char, 64> copy{};
    if (text.empty() || text.size() >= copy.size()) {
        return std::nullopt;
    }
    std::memcpy(copy.data(), text.data(), text.size());
    char* end = nullptr;
    const double number = std::strtod(copy.data(), &end);
    if (end != copy.data() + text.size() || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

std::optional<double> switchFromText(std::string_view text) {
    for (const std::string_view on : {"on", "yes", "true", "1"}) {
        if (sameLetters(text, on)) {
            return 1.0;
        }
    }
    for (const std::string_view off : {"off", "no", "false", "0"}) {
        if (sameLetters(text, off)) {
            return 0.0;
        }
    }
    return std::nullopt;
}

std::optional<double> menuFromText(const ParamEntry& row, std::string_view text) {
    for (size_t entry = 0; entry < row.entries.size(); ++entry) {
        if (sameLetters(text, row.entries[entry])) {
            return static_cast<double>(entry);
        }
    }
    const std::optional<double> number = wholeNumber(text);
    if (number && *number == std::floor(*number)) {
        return number;
    }
    return std::nullopt;
}

// The unit as users type it: the label, in any case.
std::optional<std::string_view> withoutUnit(const ParamEntry& row, std::string_view text) {
    const std::string_view unit = row.label;
    if (unit.empty() || text.size() <= unit.size() ||
        !sameLetters(text.substr(text.size() - unit.size()), unit)) {
        return std::nullopt;
    }
    return trimmed(text.substr(0, text.size() - unit.size()));
}

std::optional<double> continuousFromText(const ParamEntry& row, std::string_view text,
                                         BareNumber bare) {
    const std::optional<std::string_view> number = withoutUnit(row, text);
    const bool inUnit = number.has_value() || bare == BareNumber::InUnit;
    const std::string_view digits = number.value_or(text);
    if (row.curve == ParamCurve::Decibel && inUnit &&
        (digits == "-oo" || sameLetters(digits, "-inf"))) {
        return 0.0;  // no level at all, as "-oo" shows it
    }
    const std::optional<double> value = wholeNumber(digits);
    if (!value) {
        return std::nullopt;
    }
    if (!inUnit || row.curve != ParamCurve::Decibel) {
        return value;
    }
    return std::pow(10.0, *value / 20.0);
}

float heldPlain(const ParamEntry& row, double plain) {
    return std::fmin(row.maxValue, std::fmax(row.minValue, static_cast<float>(plain)));
}

}  // namespace

ParamText numberText(const ParamEntry& row, float plain) {
    if (row.kind == ParamKind::Switch) {
        return ParamText(plain == 0.0F ? "Off" : "On");
    }
    if (row.curve == ParamCurve::Decibel) {
        return decibelText(plain);
    }
    return fixedWidthNumber(plain);
}

ParamText valueTextWithoutUnit(const ParamEntry& row, float plain) {
    if (row.kind == ParamKind::Menu && !row.entries.empty()) {
        const float nearest = std::isnan(plain) ? 0.0F : std::round(plain);
        const auto last = static_cast<float>(row.entries.size() - 1);
        return ParamText(
            row.entries[static_cast<size_t>(std::fmin(last, std::fmax(0.0F, nearest)))]);
    }
    return numberText(row, plain);
}

ParamText valueText(const ParamEntry& row, float plain) {
    ParamText text = valueTextWithoutUnit(row, plain);
    if (row.kind == ParamKind::Continuous && row.label[0] != '\0') {
        text.append(" ");
        text.append(row.label);
    }
    return text;
}

std::optional<double> plainFromText(const ParamEntry& row, std::string_view text, BareNumber bare) {
    const std::string_view typed = trimmed(text);
    switch (row.kind) {
    case ParamKind::Switch:
        return switchFromText(typed);
    case ParamKind::Menu:
        return menuFromText(row, typed);
    case ParamKind::Continuous:
        break;
    }
    return continuousFromText(row, typed, bare);
}

bool isInRange(const ParamEntry& row, double plain) {
    const auto rounded = static_cast<float>(plain);
    return rounded >= row.minValue && rounded <= row.maxValue;
}

std::optional<float> normalizedFromText(const ParamEntry& row, std::string_view text,
                                        BareNumber bare) {
    const std::optional<double> plain = plainFromText(row, text, bare);
    if (!plain) {
        return std::nullopt;
    }
    const float held = heldPlain(row, *plain);
    const float nearest = normalizedFromPlain(row, held);
    if (row.kind != ParamKind::Continuous) {
        return nearest;
    }
    // The nearest normalized value can land a float step beside the text's
    // value, whose text then differs in its last digit; a neighbour within a
    // few steps shows the same text.
    const ParamText wanted = numberText(row, held);
    const auto showsWanted = [&](float x) {
        return numberText(row, plainFromNormalized(row, x)).view() == wanted.view();
    };
    if (showsWanted(nearest)) {
        return nearest;
    }
    constexpr int kSteps = 16;
    float below = nearest;
    float above = nearest;
    for (int step = 0; step < kSteps; ++step) {
        below = std::nextafter(below, 0.0F);
        above = std::nextafter(above, 1.0F);
        if (showsWanted(below)) {
            return below;
        }
        if (showsWanted(above)) {
            return above;
        }
    }
    return nearest;
}

}  // namespace param_text
