/*
 * Checks how a command line becomes the program's arguments: splitting it by the quoting rules,
 * matching names against patterns, and replacing patterns by the files they match. Splitting
 * yields each argument's text and whether it was quoted, and expansion relies on that mark to
 * leave quoted patterns as typed. The first two are checked by tables of cases, the last against
 * folder listings held in memory, so no real folder is read.
 */
#include "startup/wildcards.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct SplitCase {
  const char* line;
  std::vector<CommandArgument> arguments;
};

// Shows the command line itself when a case fails.
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.line;
}

class SplitCommandLine : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, FollowsTheWindowsQuotingRules) {
  const std::vector<CommandArgument> got = splitCommandLine(GetParam().line);
  const std::vector<CommandArgument>& want = GetParam().arguments;
  // Stops here when the numbers differ, since the loop uses one index for both lists.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].text, want[i].text) << "argument " << i;
    EXPECT_EQ(got[i].quoted, want[i].quoted) << "argument " << i;
  }
}

// Only a quote that opens or closes a quoted part sets the mark. An escaped one is plain text, so
// a\"b gives a"b, not quoted. Trailing blanks add no argument, while an empty pair of quotes does.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitCommandLine,
    testing::Values(
        SplitCase{"b.exe", {{"b.exe", false}}},
        SplitCase{"b.exe  *.INF\tx", {{"b.exe", false}, {"*.INF", false}, {"x", false}}},
        SplitCase{"b.exe \"*.INF\"", {{"b.exe", false}, {"*.INF", true}}},
        // The program runs to its closing quote, backslashes and all.
        SplitCase{"\"C:\\Program Files\\b.exe\" a",
                  {{"C:\\Program Files\\b.exe", true}, {"a", false}}},
        SplitCase{"\"C:\\dir\\\\\" a", {{"C:\\dir\\\\", true}, {"a", false}}},
        // A quoted part inside an argument marks the whole argument quoted.
        SplitCase{"b.exe a\"b c\"d", {{"b.exe", false}, {"ab cd", true}}},
        // Backslashes before a quote: 2n give n and a delimiter, 2n+1 give n and a quote.
        SplitCase{"b.exe a\\\\\"b c\"", {{"b.exe", false}, {"a\\b c", true}}},
        SplitCase{"b.exe a\\\"b", {{"b.exe", false}, {"a\"b", false}}},
        SplitCase{"b.exe a\\\\\\\"b", {{"b.exe", false}, {"a\\\"b", false}}},
        // Backslashes elsewhere are literal.
        SplitCase{"b.exe C:\\m\\car.inf m\\\\x",
                  {{"b.exe", false}, {"C:\\m\\car.inf", false}, {"m\\\\x", false}}},
        // Inside quotes "" is a literal quote; an empty pair is an empty argument.
        SplitCase{"b.exe \"a\"\"b\" \"\"", {{"b.exe", false}, {"a\"b", true}, {"", true}}},
        // A quote left open runs to the end of the line.
        SplitCase{"b.exe \"a b", {{"b.exe", false}, {"a b", true}}},
        SplitCase{"b.exe   ", {{"b.exe", false}}}));

struct MatchCase {
  const char* name;
  const char* pattern;
  bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
  *os << c.name << " ~ " << c.pattern;
}

class MatchesPattern : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchesPattern, StarAndQuestionMarkWithoutRegardToCase) {
  EXPECT_EQ(matchesPattern(GetParam().name, GetParam().pattern), GetParam().matches);
}

// A star may have to give up its first fit. In abcabd against *ab?, taking the first ab leaves abd
// over, so the star must cover abc, and then ab and d match the rest. A pattern must also cover
// the whole name, which is why car.info and car.inf.bak fail.
INSTANTIATE_TEST_SUITE_P(
    Names, MatchesPattern,
    testing::Values(MatchCase{"A.inf", "*.INF", true}, MatchCase{"b.INF", "*.inf", true},
                    MatchCase{"car.info", "*.inf", false}, MatchCase{"car.inf.bak", "*.inf", false},
                    MatchCase{"car.hi.inf", "*.inf", true}, MatchCase{"car", "c?r", true},
                    MatchCase{"cr", "c?r", false}, MatchCase{"abcabd", "*ab?", true},
                    MatchCase{"x", "*", true}, MatchCase{"", "*", true},
                    MatchCase{"a*b", "a*b", true}, MatchCase{"aXbXc", "a*b*c", true},
                    MatchCase{"aXbXd", "a*b*c", false},
                    // Names that begin with a full stop need a pattern that does.
                    MatchCase{".hidden.inf", "*.inf", false},
                    MatchCase{".hidden.inf", "?hidden.inf", false},
                    MatchCase{".hidden.inf", ".*.inf", true}, MatchCase{".inf", ".inf", true}));

class ExpandArguments : public testing::Test {
 protected:
  // Notes each folder asked for, so a test can tell which arguments led to a listing. An unknown
  // folder gives an empty list, the same as one without files.
  std::vector<std::string> expand(const std::vector<CommandArgument>& arguments) {
    return expandArguments(arguments, [this](const std::string& folder) {
      listed.push_back(folder);
      const auto found = folders.find(folder);
      return found == folders.end() ? std::vector<std::string>{} : found->second;
    });
  }

  // The keys are the folder part just as typed, with its backslash or colon; the empty key is the
  // current folder. The names are unsorted and mixed in case, with some that a pattern must pass
  // over.
  std::map<std::string, std::vector<std::string>> folders = {
      {"", {".", "..", "b.inf", "A.inf", "c.ver", ".hidden.inf", "a.INF"}},
      {"m\\", {"Z.inf", "y.inf"}},
      {"C:", {"d.inf"}}};
  std::vector<std::string> listed;
};

using Names = std::vector<std::string>;

TEST_F(ExpandArguments, ReplacesAPatternByItsMatchesSortedWithoutRegardToCase) {
  // Of the listed names, c.ver has the wrong ending and .hidden.inf begins with a full stop. A.inf
  // and a.INF differ only in case and are both kept, ahead of b.inf. The matches take the
  // pattern's place, so the argument after it stays last.
  EXPECT_EQ(expand({{"b.exe", false}, {"*.INF", false}, {"second", false}}),
            (Names{"b.exe", "A.inf", "a.INF", "b.inf", "second"}));
}

TEST_F(ExpandArguments, KeepsTheFolderPartInFront) {
  // Comparing plain character codes would put Z before y, so this order shows that case is
  // ignored.
  EXPECT_EQ(expand({{"b.exe", false}, {"m\\*.inf", false}}),
            (Names{"b.exe", "m\\y.inf", "m\\Z.inf"}));
  // A colon also ends the folder part, and no backslash is added after it.
  EXPECT_EQ(expand({{"b.exe", false}, {"C:*.inf", false}}), (Names{"b.exe", "C:d.inf"}));
  EXPECT_EQ(listed, (Names{"m\\", "C:"}));
}

TEST_F(ExpandArguments, PassesOnWhatItMustNotOrCannotExpand) {
  // Quoted, no match, a wildcard only in a folder, no wildcard, the program.
  const Names typed = {"*.exe", "*.inf", "*.obj", "m*\\car.inf", "car.inf"};
  // The typed text must come back unchanged for each of these, the pattern without a match
  // included, so the program still receives an argument for it.
  EXPECT_EQ(expand({{"*.exe", false},
                    {"*.inf", true},
                    {"*.obj", false},
                    {"m*\\car.inf", false},
                    {"car.inf", false}}),
            typed);
  // Only *.obj caused a listing. The program, the quoted pattern and the wildcard in a folder are
  // passed on without one, so they stay as typed even though *.inf would have had matches.
  EXPECT_EQ(listed, Names{""});
}

}  // namespace
