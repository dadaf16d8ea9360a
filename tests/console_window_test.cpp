// When the converter keeps its console window open after the run, and that
// its messages still reach standard output as they are written.
#include "console/console_window.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct Case {
  const char* name;
  ConsoleFacts console;
  bool wroteMessage;
  bool keepsOpen;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Case's namespace;
// failures then show the row's name.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class KeepsWindowOpen : public testing::TestWithParam<Case> {};

TEST_P(KeepsWindowOpen, OnlyInAWindowOfItsOwnAfterAMessage) {
  EXPECT_EQ(keepsWindowOpen(GetParam().console, GetParam().wroteMessage), GetParam().keepsOpen);
}

// The first row alone expects the window to stay open. The next four each turn off one of its
// conditions, the message or one console fact, so a rule that ignored that condition would fail
// there.
INSTANTIATE_TEST_SUITE_P(
    Table, KeepsWindowOpen,
    testing::Values(Case{"OwnWindowAfterAMessage", {true, true, true}, true, true},
                    Case{"OwnWindowWithoutAMessage", {true, true, true}, false, false},
                    Case{"SharedConsole", {false, true, true}, true, false},
                    Case{"InputRedirected", {true, false, true}, true, false},
                    Case{"OutputRedirected", {true, true, false}, true, false},
                    Case{"NoConsole", {false, false, false}, true, false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(NoticingBuffer, PassesEveryByteOnAndNoticesThem) {
  std::ostringstream target;
  NoticingBuffer noticing(target.rdbuf());
  std::ostream stream(&noticing);
  // A flush with nothing written must not count as a message.
  stream.flush();
  EXPECT_FALSE(noticing.noticed());
  // A single character and a string can reach a stream buffer through different virtual functions,
  // overflow and xsputn, so both are written.
  stream << 'F' << "ailed to Open File\n";
  stream.flush();
  EXPECT_TRUE(noticing.noticed());
  EXPECT_EQ(target.str(), "Failed to Open File\n");
}

}  // namespace
