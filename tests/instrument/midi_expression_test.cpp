// The expression state MIDI carries besides notes: pitch bend and its range,
// registered parameters, MPE zones, pressure and controller 74.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "midi_expression.h"

namespace {

struct Message {
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

constexpr uint8_t kBend = 0xE0;
constexpr uint8_t kPressure = 0xD0;
constexpr uint8_t kController = 0xB0;

// A registered parameter set by data entry, then closed with the null one.
std::vector<Message> registered(uint8_t channel, uint8_t lsb, uint8_t coarse, int fine = -1) {
    const auto cc = static_cast<uint8_t>(kController | channel);
    std::vector<Message> m{{cc, 101, 0}, {cc, 100, lsb}, {cc, 6, coarse}};
    if (fine >= 0) {
        m.push_back({cc, 38, static_cast<uint8_t>(fine)});
    }
    m.push_back({cc, 101, 127});
    m.push_back({cc, 100, 127});
    return m;
}

void send(MidiExpression& expression, const std::vector<Message>& messages) {
    for (const Message& m : messages) {
        expression.take(m.status, m.data1, m.data2);
    }
}

Message bend(uint8_t channel, int32_t value) {
    return {static_cast<uint8_t>(kBend | channel), static_cast<uint8_t>(value & 0x7F),
            static_cast<uint8_t>(value >> 7)};
}

TEST(MidiExpression, TheWheelBendsByItsRangeAtBothEndsAndNotAtTheCentre) {
    const struct {
        int32_t value;
        double semitones;
    } kCases[] = {{8192, 0.0}, {0, -2.0}, {16383, 2.0}, {12288, 2.0 * 4096 / 8191}, {4096, -1.0}};
    for (const auto& c : kCases) {
        MidiExpression expression;
        EXPECT_TRUE(expression.take(bend(3, c.value).status, bend(3, c.value).data1,
                                    bend(3, c.value).data2));
        EXPECT_DOUBLE_EQ(expression.bendSemitones(3), c.semitones) << c.value;
        EXPECT_EQ(expression.bendSemitones(4), 0.0) << "another channel does not move";
    }
}

TEST(MidiExpression, RegisteredParameterZeroSetsTheRangeInSemitonesAndCents) {
    MidiExpression expression;
    send(expression, registered(0, 0, 12, 50));
    EXPECT_FLOAT_EQ(expression.bendRange(0), 12.5F);
    send(expression, {bend(0, 16383)});
    EXPECT_DOUBLE_EQ(expression.bendSemitones(0), 12.5);
    EXPECT_FLOAT_EQ(expression.bendRange(1), 2.0F) << "per channel";
    // After the null parameter, data entry changes nothing.
    send(expression, {{kController, 6, 24}, {kController, 38, 0}});
    EXPECT_FLOAT_EQ(expression.bendRange(0), 12.5F);
    // Nor does data entry for a parameter it does not take.
    send(expression, registered(0, 2, 7));
    EXPECT_FLOAT_EQ(expression.bendRange(0), 12.5F);
    // The default range reaches channels nobody told otherwise.
    expression.setDefaultBendRange(7.0F);
    EXPECT_FLOAT_EQ(expression.bendRange(5), 7.0F);
    EXPECT_FLOAT_EQ(expression.bendRange(0), 12.5F);
    expression.setDefaultBendRange(100.0F);
    EXPECT_FLOAT_EQ(expression.bendRange(5), 48.0F) << "held at 48";
}

TEST(MidiExpression, TheConfigurationMessageMakesZonesWhoseManagerMovesTheirMembers) {
    MidiExpression expression;
    send(expression, registered(0, 6, 5));   // lower zone: channels 1 to 5
    send(expression, registered(15, 6, 3));  // upper zone: channels 12 to 14
    EXPECT_EQ(expression.lowerZone().members, 5);
    EXPECT_EQ(expression.upperZone().members, 3);
    for (int32_t channel = 0; channel < 16; ++channel) {
        const bool member = (channel >= 1 && channel <= 5) || (channel >= 12 && channel <= 14);
        EXPECT_EQ(expression.isMember(channel), member) << channel;
    }
    EXPECT_FLOAT_EQ(expression.bendRange(2), 48.0F) << "a member's range";
    EXPECT_FLOAT_EQ(expression.bendRange(0), 2.0F) << "a manager's range";
    send(expression, {bend(2, 16383), bend(0, 0), bend(13, 4096)});
    EXPECT_DOUBLE_EQ(expression.bendSemitones(2), 48.0 - 2.0) << "member plus manager";
    EXPECT_DOUBLE_EQ(expression.bendSemitones(3), -2.0) << "the manager moves the zone";
    EXPECT_DOUBLE_EQ(expression.bendSemitones(13), -24.0) << "the upper zone is its own";
    EXPECT_DOUBLE_EQ(expression.bendSemitones(8), 0.0) << "outside every zone";
    // A member told its range tells the whole zone.
    send(expression, registered(4, 0, 24));
    EXPECT_FLOAT_EQ(expression.bendRange(1), 24.0F);
    EXPECT_FLOAT_EQ(expression.bendRange(12), 48.0F);
    // A zone that grows takes members from the other; no members ends it.
    send(expression, registered(0, 6, 14));
    EXPECT_EQ(expression.lowerZone().members, 14);
    EXPECT_EQ(expression.upperZone().members, 0);
    send(expression, registered(0, 6, 0));
    EXPECT_FALSE(expression.isMember(1));
    // The configuration counts only on a manager's channel.
    send(expression, registered(7, 6, 5));
    EXPECT_EQ(expression.lowerZone().members, 0);
    EXPECT_EQ(expression.upperZone().members, 0);
}

TEST(MidiExpression, TheMpeSwitchMakesALowerZoneOfEveryOtherChannel) {
    MidiExpression expression;
    expression.setMpe(true);
    EXPECT_EQ(expression.lowerZone().members, 15);
    EXPECT_TRUE(expression.isMember(15));
    EXPECT_FLOAT_EQ(expression.bendRange(9), 48.0F);
    expression.setMpe(false);
    EXPECT_FALSE(expression.isMember(9));
    EXPECT_FLOAT_EQ(expression.bendRange(9), 2.0F);
}

TEST(MidiExpression, PressureAndBrightnessPerChannelAndWhatItLeavesAlone) {
    MidiExpression expression;
    EXPECT_EQ(expression.pressure(2), 1.0F) << "full until told";
    EXPECT_EQ(expression.brightness(2), 64) << "as set until told";
    send(expression, {{kPressure | 2, 64, 0}, {kController | 2, 74, 100}});
    EXPECT_FLOAT_EQ(expression.pressure(2), 64.0F / 127.0F);
    EXPECT_EQ(expression.brightness(2), 100);
    EXPECT_EQ(expression.pressure(3), 1.0F);
    // Notes and other controllers are not expression.
    EXPECT_FALSE(expression.take(0x90, 60, 100));
    EXPECT_FALSE(expression.take(kController, 64, 127));
    EXPECT_FALSE(expression.take(0xF8, 0, 0));
    // Out-of-range channels answer neutral values.
    EXPECT_EQ(expression.bendSemitones(16), 0.0);
    EXPECT_EQ(expression.bendSemitones(-1), 0.0);
    EXPECT_EQ(expression.pressure(99), 1.0F);
    expression.resetControllers();
    EXPECT_EQ(expression.brightness(2), 64);
}

}  // namespace
