/*
 * Checks that a bounded copy cuts long text at its limit and how it answers null pointers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "bounded_text.h"

namespace {

TEST(VstStrncpy, CopiesAtMostTheLimitAndAlwaysTerminates) {
    char text[32];
    // With a limit of 24 the terminator lands in text[24], so text[25] must keep this fill.
    std::fill(std::begin(text), std::end(text), 'x');
    vst_strncpy(text, "abcdefghijklmnopqrstuvwxyz1234", 24);
    EXPECT_EQ(std::string(text), "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(text[25], 'x') << "nothing written past the terminator";

    vst_strncpy(text, nullptr, 8);
    EXPECT_EQ(std::string(text), "");
    EXPECT_EQ(vst_strncpy(nullptr, "abc", 8), nullptr);
}

}  // namespace
