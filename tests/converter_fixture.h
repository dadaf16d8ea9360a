// Support for the end-to-end tests: files in temporary folders and the
// converter under test.
//
// CONVERTER names the program to test (the native build by default) and
// CONVERTER_LAUNCHER, when set, a program to start it with (wine).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/process.h"
#include "tools/model_generator.h"

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void writeModel(const fs::path& stem, const ModelFileBytes& files) {
  ASSERT_TRUE(writeModelFiles(files, stem.string()));
}

// Every regular file below `dir` with its bytes (large sparse files by size).
inline std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).generic_string();
    if (entry.is_symlink() || !entry.is_regular_file()) {
      files[name] = "(not a regular file)";
    } else if (entry.file_size() > (1u << 24)) {
      files[name] = "(" + std::to_string(entry.file_size()) + " bytes)";
    } else {
      files[name] = readFile(entry.path());
    }
  }
  return files;
}

class Converter : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "beetle2obj-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the converter under test, through its launcher when one is set.
  ProcessResult run(const std::vector<std::string>& args, const fs::path& workDir = {},
                    const ProcessLimits& limits = {}) {
    return finish(launched(command(args), (workDir.empty() ? dir : workDir).string(), limits));
  }

  // Runs `command`, a program under test through its launcher when one is
  // set. Now and then Wine cannot start a program at all: it says so in its
  // own words ("ShellExecuteEx failed") and the program never runs. Such a
  // start is said and made again, at most twice; a program that cannot be
  // started fails as before.
  static ProcessResult launched(const std::vector<std::string>& command, const std::string& workDir,
                                const ProcessLimits& limits = {}) {
    ProcessResult result = runProcess(command, workDir, limits);
    for (int again = 0; again < 2 && notStarted(result); ++again) {
      std::cerr << "the launcher could not start " << command[1] << ": starting it again\n";
      result = runProcess(command, workDir, limits);
    }
    return result;
  }

  // The command line that starts the converter under test with `args`.
  static std::vector<std::string> command(const std::vector<std::string>& args) {
    return commandFor("CONVERTER", CONVERTER_PATH, args);
  }

  // The command line that starts the program named by the environment
  // variable `variable` (or `fallback`), through the launcher when one is set.
  static std::vector<std::string> commandFor(const char* variable, const char* fallback,
                                             const std::vector<std::string>& args) {
    std::vector<std::string> command;
    if (underLauncher()) {
      command.push_back(std::getenv("CONVERTER_LAUNCHER"));
    }
    const char* program = std::getenv(variable);
    command.push_back(program && *program ? program : fallback);
    command.insert(command.end(), args.begin(), args.end());
    return command;
  }

  // A Windows console ends its lines with CR LF: back to LF.
  static std::string foldCrLf(const std::string& text) {
    std::string folded;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
        folded += text[i];
      }
    }
    return folded;
  }

  // Runs the native build, whatever converter is under test.
  ProcessResult runNative(const std::vector<std::string>& args, const fs::path& workDir) {
    std::vector<std::string> command = {CONVERTER_PATH};
    command.insert(command.end(), args.begin(), args.end());
    return finish(runProcess(command, workDir.string()));
  }

  // Checks the exit status and, for a Windows program, folds the console's
  // CR LF line ends back to LF.
  static ProcessResult finish(ProcessResult result) {
    EXPECT_TRUE(result.exited) << "the converter did not end normally";
    EXPECT_EQ(result.status, 0);
    if (underLauncher()) {
      result.out = foldCrLf(result.out);
    }
    return result;
  }

  // Whether the launcher said that it could not start the program.
  static bool notStarted(const ProcessResult& result) {
    return underLauncher() && result.exited && result.status != 0 &&
           result.out.find("ShellExecuteEx failed") != std::string::npos;
  }

  static bool underLauncher() {
    const char* launcher = std::getenv("CONVERTER_LAUNCHER");
    return launcher != nullptr && *launcher != '\0';
  }

  fs::path dir;
};
