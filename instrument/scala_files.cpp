// The Scala readers: one line at a time, numbers read by hand (no locale, no
// exponents), every limit checked before anything is kept.
#include "scala_files.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace scala {

namespace {

// Wide enough for the published numerator limit and far beyond; beyond it a
// double no longer holds every whole number.
constexpr uint64_t kLargestTerm = uint64_t{1} << 53;
constexpr int32_t kLargestDegree = 1 << 20;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (isBlank(s.front()) || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// A line as a user sees it in a message: printable, and not too long.
std::string shown(std::string_view s) {
    std::string out;
    for (const char c : trimmed(s).substr(0, 40)) {
        out += (c >= ' ' && c != 0x7F) ? c : '?';
    }
    return out;
}

// The lines of a text that are not comments, with their numbers.
class Lines {
public:
    explicit Lines(std::string_view text) : rest(text) {}

    // The next line that is not a comment; false at the end of the text.
    bool next(std::string_view& line) {
        while (!finished) {
            const size_t end = rest.find('\n');
            line = rest.substr(0, end);
            if (end == std::string_view::npos) {
                finished = true;
                rest = {};
            } else {
                rest.remove_prefix(end + 1);
            }
            ++number;
            if (finished && line.empty()) {
                return false;  // the text ended with its last line's end
            }
            const std::string_view content = trimmed(line);
            if (content.empty() || content.front() != '!') {
                if (!line.empty() && line.back() == '\r') {
                    line.remove_suffix(1);
                }
                return true;
            }
        }
        return false;
    }
    [[nodiscard]] int32_t lineNumber() const { return number; }
    // The line after the last, for what is missing at the end.
    [[nodiscard]] int32_t endLine() const { return finished ? number : number + 1; }

private:
    std::string_view rest;
    int32_t number = 0;
    bool finished = false;
};

// A whole number with blanks around it and nothing else.
std::optional<int64_t> wholeNumber(std::string_view s) {
    s = trimmed(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 9) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (const char c : s) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// Digits, with an optional fraction; at least one digit. Answers the value
// and how many characters it took.
std::optional<double> decimal(std::string_view s, size_t& used, bool allowSign) {
    size_t at = 0;
    bool negative = false;
    if (allowSign && at < s.size() && (s[at] == '-' || s[at] == '+')) {
        negative = s[at] == '-';
        ++at;
    }
    double value = 0.0;
    int digits = 0;
    while (at < s.size() && isDigit(s[at])) {
        value = value * 10.0 + (s[at] - '0');
        ++at;
        ++digits;
    }
    if (at < s.size() && s[at] == '.') {
        ++at;
        double scale = 0.1;
        while (at < s.size() && isDigit(s[at])) {
            value += (s[at] - '0') * scale;
            scale /= 10.0;
            ++at;
            ++digits;
        }
    }
    if (digits == 0 || !std::isfinite(value)) {
        return std::nullopt;
    }
    used = at;
    return negative ? -value : value;
}

std::optional<uint64_t> term(std::string_view s, size_t& at) {
    const size_t start = at;
    uint64_t value = 0;
    while (at < s.size() && isDigit(s[at])) {
        value = value * 10 + static_cast<uint64_t>(s[at] - '0');
        if (value > kLargestTerm) {
            return std::nullopt;
        }
        ++at;
    }
    if (at == start) {
        return std::nullopt;
    }
    return value;
}

struct Pitch {
    std::optional<double> cents;
    const char* problem = nullptr;
};

// One pitch line: cents when its value holds a period, else a ratio (a whole
// number n meaning n/1); anything after the value is a remark.
Pitch pitchOf(std::string_view line) {
    std::string_view s = trimmed(line);
    const std::string_view value = s.substr(0, std::min(s.find(' '), s.find('\t')));
    if (value.find('.') != std::string_view::npos) {
        size_t used = 0;
        const std::optional<double> cents = decimal(s, used, true);
        if (!cents) {
            return {std::nullopt, "is not a pitch in cents"};
        }
        return {*cents, nullptr};
    }
    if (!s.empty() && s.front() == '-') {
        return {std::nullopt, "is a negative ratio"};
    }
    size_t at = 0;
    const std::optional<uint64_t> numerator = term(s, at);
    if (!numerator) {
        return {std::nullopt, "is not a ratio or a pitch in cents"};
    }
    uint64_t denominator = 1;
    if (at < s.size() && s[at] == '/') {
        ++at;
        if (at < s.size() && s[at] == '-') {
            return {std::nullopt, "is a negative ratio"};
        }
        const std::optional<uint64_t> below = term(s, at);
        if (!below) {
            return {std::nullopt, "is not a ratio"};
        }
        denominator = *below;
    }
    if (*numerator == 0 || denominator == 0) {
        return {std::nullopt, "is a ratio of zero"};
    }
    return {1200.0 * std::log2(static_cast<double>(*numerator) / static_cast<double>(denominator)),
            nullptr};
}

template <typename T>
Read<T> refused(int32_t line, std::string message) {
    return {std::nullopt, {line, std::move(message)}};
}

int64_t floorDivide(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The cents of a degree, the scale repeating at its last degree.
double centsOf(const Scale& scale, int64_t degree) {
    const auto n = static_cast<int64_t>(scale.cents.size());
    if (n == 0) {
        return 0.0;
    }
    const int64_t periods = floorDivide(degree, n);
    const int64_t step = degree - periods * n;
    const double within = step == 0 ? 0.0 : scale.cents[static_cast<size_t>(step - 1)];
    return static_cast<double>(periods) * scale.cents.back() + within;
}

// A key's degree through the mapping (not held to its first and last keys).
std::optional<int64_t> degreeOf(const Scale& scale, const Mapping& mapping, int32_t key) {
    const int64_t offset = key - mapping.middleKey;
    if (mapping.mapSize == 0) {
        return offset;
    }
    const int64_t repeats = floorDivide(offset, mapping.mapSize);
    const auto entry = static_cast<size_t>(offset - repeats * mapping.mapSize);
    if (entry >= mapping.map.size() || !mapping.map[entry]) {
        return std::nullopt;
    }
    const int64_t octave =
        mapping.octaveDegree != 0 ? mapping.octaveDegree : static_cast<int64_t>(scale.cents.size());
    return *mapping.map[entry] + repeats * octave;
}

}  // namespace

std::string Error::text() const { return "line " + std::to_string(line) + ": " + message; }

Read<Scale> readScale(std::string_view text) {
    if (text.size() > kMaxScaleBytes) {
        const auto line =
            static_cast<int32_t>(std::count(text.begin(), text.begin() + kMaxScaleBytes, '\n') + 1);
        return refused<Scale>(
            line, "the scale is longer than " + std::to_string(kMaxScaleBytes) + " bytes");
    }
    Lines lines(text);
    std::string_view line;
    if (!lines.next(line)) {
        return refused<Scale>(lines.endLine(), "the scale has no description line");
    }
    Scale scale;
    scale.description = std::string(trimmed(line));
    if (!lines.next(line)) {
        return refused<Scale>(lines.endLine(), "the scale has no line with its number of notes");
    }
    const std::optional<int64_t> count = wholeNumber(line);
    if (!count || *count < 0) {
        return refused<Scale>(lines.lineNumber(),
                              "the number of notes is not a whole number: '" + shown(line) + "'");
    }
    if (*count > kMaxNotes) {
        return refused<Scale>(lines.lineNumber(), "the scale has " + std::to_string(*count) +
                                                      " notes, more than " +
                                                      std::to_string(kMaxNotes));
    }
    scale.cents.reserve(static_cast<size_t>(*count));
    for (int64_t i = 0; i < *count; ++i) {
        if (!lines.next(line)) {
            return refused<Scale>(lines.endLine(), "the scale ends after " + std::to_string(i) +
                                                       " of its " + std::to_string(*count) +
                                                       " notes");
        }
        const Pitch pitch = pitchOf(line);
        if (!pitch.cents) {
            return refused<Scale>(lines.lineNumber(),
                                  "'" + shown(line) + "' " + std::string(pitch.problem));
        }
        scale.cents.push_back(*pitch.cents);
    }
    return {std::move(scale), {}};
}

Read<Mapping> readMapping(std::string_view text) {
    if (text.size() > kMaxMappingBytes) {
        const auto line = static_cast<int32_t>(
            std::count(text.begin(), text.begin() + kMaxMappingBytes, '\n') + 1);
        return refused<Mapping>(line, "the keyboard mapping is longer than " +
                                          std::to_string(kMaxMappingBytes) + " bytes");
    }
    Lines lines(text);
    std::string_view line;
    struct Field {
        const char* name;
        int64_t lowest;
        int64_t highest;
        int32_t Mapping::*into;
    };
    const Field fields[] = {
        {"the size of the map", 0, kMaxMapSize, &Mapping::mapSize},
        {"the first key", 0, kKeys - 1, &Mapping::firstKey},
        {"the last key", 0, kKeys - 1, &Mapping::lastKey},
        {"the middle key", 0, kKeys - 1, &Mapping::middleKey},
        {"the reference key", 0, kKeys - 1, &Mapping::referenceKey},
    };
    Mapping mapping;
    for (const Field& field : fields) {
        if (!lines.next(line)) {
            return refused<Mapping>(lines.endLine(),
                                    std::string("the mapping ends before ") + field.name);
        }
        const std::optional<int64_t> value = wholeNumber(line);
        if (!value) {
            return refused<Mapping>(
                lines.lineNumber(),
                std::string(field.name) + " is not a whole number: '" + shown(line) + "'");
        }
        if (*value < field.lowest || *value > field.highest) {
            return refused<Mapping>(lines.lineNumber(),
                                    std::string(field.name) + " " + std::to_string(*value) +
                                        " is outside " + std::to_string(field.lowest) + " to " +
                                        std::to_string(field.highest));
        }
        mapping.*field.into = static_cast<int32_t>(*value);
        if (field.into == &Mapping::referenceKey) {
            mapping.referenceLine = lines.lineNumber();
        }
    }
    if (!lines.next(line)) {
        return refused<Mapping>(lines.endLine(), "the mapping ends before the reference frequency");
    }
    size_t used = 0;
    const std::string_view frequencyText = trimmed(line);
    const std::optional<double> frequency = decimal(frequencyText, used, false);
    if (!frequency || !trimmed(frequencyText.substr(used)).empty()) {
        return refused<Mapping>(lines.lineNumber(),
                                "the reference frequency is not a number: '" + shown(line) + "'");
    }
    if (!(*frequency > 0.0) || *frequency > 1.0e6) {
        return refused<Mapping>(lines.lineNumber(),
                                "the reference frequency must be above 0 Hz and at most 1 MHz");
    }
    mapping.referenceCents = 1200.0 * std::log2(*frequency / 440.0);
    if (!lines.next(line)) {
        return refused<Mapping>(lines.endLine(), "the mapping ends before its octave degree");
    }
    const std::optional<int64_t> octave = wholeNumber(line);
    if (!octave || *octave < 0 || *octave > kLargestDegree) {
        return refused<Mapping>(lines.lineNumber(),
                                "the octave degree is not a whole number from 0 to " +
                                    std::to_string(kLargestDegree) + ": '" + shown(line) + "'");
    }
    mapping.octaveDegree = static_cast<int32_t>(*octave);
    // Entries left out at the end are keys that do not sound; lines after
    // the map's size are not read.
    while (static_cast<int32_t>(mapping.map.size()) < mapping.mapSize && lines.next(line)) {
        const std::string_view entry = trimmed(line);
        if (entry == "x" || entry == "X") {
            mapping.map.emplace_back(std::nullopt);
            continue;
        }
        const std::optional<int64_t> degree = wholeNumber(entry);
        if (!degree || *degree < -kLargestDegree || *degree > kLargestDegree) {
            return refused<Mapping>(lines.lineNumber(),
                                    "a map entry is a degree or x, not '" + shown(line) + "'");
        }
        mapping.map.emplace_back(static_cast<int32_t>(*degree));
    }
    return {std::move(mapping), {}};
}

Mapping standardMapping() { return Mapping{}; }

Read<Keys> keyFrequencies(const Scale& scale, const Mapping& mapping) {
    const std::optional<int64_t> referenceDegree = degreeOf(scale, mapping, mapping.referenceKey);
    if (!referenceDegree) {
        return refused<Keys>(mapping.referenceLine, "the reference key " +
                                                        std::to_string(mapping.referenceKey) +
                                                        " has no degree in the map");
    }
    const double referenceCents = mapping.referenceCents - centsOf(scale, *referenceDegree);
    Keys keys{std::vector<float>(kKeys, 0.0F)};
    for (int32_t key = mapping.firstKey; key <= mapping.lastKey; ++key) {
        const std::optional<int64_t> degree = degreeOf(scale, mapping, key);
        if (!degree) {
            continue;
        }
        const double cents = referenceCents + centsOf(scale, *degree);
        const auto exponent = static_cast<float>(cents / 1200.0);
        const auto power = static_cast<float>(std::pow(2.0, static_cast<double>(exponent)));
        const auto frequency = static_cast<float>(440.0 * static_cast<double>(power));
        if (std::isfinite(frequency) && frequency > 0.0F &&
            frequency <= std::numeric_limits<float>::max() / 2.0F) {
            keys.frequencies[static_cast<size_t>(key)] = frequency;
        }
    }
    return {std::move(keys), {}};
}

}  // namespace scala
