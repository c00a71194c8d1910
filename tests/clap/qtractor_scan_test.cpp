// Lumivox.clap as a third-party host's scanner reads it: Qtractor's
// qtractor_plugin_scan, given "CLAP:" and the module's path on its input,
// prints one line "CLAP|name|audio in:out|MIDI in:out|params in:out|flags|
// path|index|id" for each plug-in it found.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "param_ids.h"

namespace {

// Runs the scanner as a child process and checks the line it prints for the module. scannerOutput
// sends the path in through a shell pipe and collects the scanner's standard output; the test
// keeps the lines that start with "CLAP|" and has fields cut the one it expects at its bars. If
// the pipe cannot be opened the output is empty, and the test fails on the number of lines found.
std::string scannerOutput(const std::string& module) {
    const std::string command =
        "printf 'CLAP:%s\\n' '" + module + "' | '" + std::string(QTRACTOR_PLUGIN_SCAN) + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    pclose(pipe);
    return output;
}

// An empty field between two bars is kept as an empty string, so the positions of the later fields
// do not shift.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> parts;
    std::stringstream stream(line);
    std::string part;
    while (std::getline(stream, part, '|')) {
        parts.push_back(part);
    }
    return parts;
}

TEST(QtractorScan, FindsOneInstrumentWithItsPortsAndParameters) {
    const std::string output = scannerOutput(LUMIVOX_CLAP_MODULE_PATH);
    std::stringstream lines(output);
    std::string line;
    std::vector<std::string> found;
    while (std::getline(lines, line)) {
        // rfind from position 0 can only match at the very start, so this is a prefix test and
        // other output is passed over.
        if (line.rfind("CLAP|", 0) == 0) {
            found.push_back(line);
        }
    }
    ASSERT_EQ(found.size(), 1U) << "scanner said: " << output;
    const std::vector<std::string> f = fields(found[0]);
    // Guards the indexing below, which goes up to f[6]; f[0] is the "CLAP" tag itself.
    ASSERT_GE(f.size(), 7U) << found[0];
    EXPECT_EQ(f[1], "Lumivox");
    EXPECT_EQ(f[2], "2:2") << "audio in:out";
    EXPECT_EQ(f[3], "1:0") << "MIDI in:out";
    EXPECT_EQ(f[4], std::to_string(kNumParams) + ":0") << "parameters in:out";
    EXPECT_NE(f[5].find("GUI"), std::string::npos) << "flags " << f[5];
    EXPECT_EQ(f[6], LUMIVOX_CLAP_MODULE_PATH);
}

}  // namespace
