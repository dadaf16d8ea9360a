// Started without an argument on a POSIX system without a graphical session:
// the path is asked for at the terminal, or, without a terminal, the run
// ends at once.
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "tests/converter_fixture.h"

namespace {

class NoArgument : public Converter {
 protected:
  void SetUp() override {
    if (underLauncher()) {
      GTEST_SKIP() << "the terminal prompt is the POSIX program's";
    }
    Converter::SetUp();
    writeModel(dir / "car", encodeModel(makeCube()));
    options.workDir = dir.string();
    options.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"};
  }

  ProcessOptions options;
};

// Owns both ends of a pseudo-terminal.
struct Terminal {
  int master = -1;
  int slave = -1;
  Terminal() {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
      master = slave = -1;
    }
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() {
    for (int fd : {master, slave}) {
      if (fd >= 0) {
        ::close(fd);
      }
    }
  }
  // Reads what the terminal shows until `text` has appeared or time is up.
  std::string readUntil(const std::string& text, int milliseconds = 10000) {
    std::string shown;
    for (int waited = 0; shown.find(text) == std::string::npos && waited < milliseconds;) {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(master, &ready);
      timeval pause{0, 20000};
      if (::select(master + 1, &ready, nullptr, nullptr, &pause) > 0) {
        char buffer[256];
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) {
          break;
        }
        shown.append(buffer, static_cast<std::size_t>(got));
      } else {
        waited += 20;
      }
    }
    return shown;
  }
};

struct TerminalCase {
  const char* name;
  const char* typed;  // what the user types at the prompt; "\x04" is end of input
  bool converts;
};

void PrintTo(const TerminalCase& c, std::ostream* os) {
  *os << c.name;
}

class AtTheTerminal : public NoArgument, public testing::WithParamInterface<TerminalCase> {};

TEST_P(AtTheTerminal, ReadsOnePath) {
  Terminal terminal;
  ASSERT_GE(terminal.master, 0);
  options.terminal = terminal.slave;
  ChildProcess converter;
  ASSERT_TRUE(converter.start({CONVERTER_PATH}, options));
  // The prompt is shown on the terminal, not on standard output.
  EXPECT_NE(terminal.readUntil("Select a File: ").find("Select a File: "), std::string::npos);
  const std::string typed = GetParam().typed;
  ASSERT_EQ(::write(terminal.master, typed.data(), typed.size()),
            static_cast<ssize_t>(typed.size()));
  const ProcessResult result = finish(converter.wait(20));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(fs::exists(dir / "car.obj"), GetParam().converts);
}

INSTANTIATE_TEST_SUITE_P(Input, AtTheTerminal,
                         testing::Values(TerminalCase{"APath", "car.inf\n", true},
                                         TerminalCase{"AnEmptyLine", "\n", false},
                                         TerminalCase{"EndOfInput", "\x04", false}),
                         [](const testing::TestParamInfo<TerminalCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(NoArgument, WithoutATerminalEndsAtOnce) {
  ChildProcess converter;
  ASSERT_TRUE(converter.start({CONVERTER_PATH}, options));
  const ProcessResult result = finish(converter.wait(20));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(fs::exists(dir / "car.obj"));
}

}  // namespace
