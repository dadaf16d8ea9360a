/*
 * Checks that reading a file whole gives its bytes and their count, or one message and a known
 * state on failure. The helper passes the fixture's buffer and count to the reader, so tests can
 * see what a failed read leaves in them, and it checks that the file was closed.
 */
#include "model/whole_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/test_file_system.h"

namespace {

class ReadWholeFile : public testing::Test {
 protected:
  bool read(const std::string& path) {
    Report report(messages);
    Io io{files, report};
    const bool ok = readWholeFile(io, path, bytes, byteCount);
    EXPECT_EQ(files.openNow, 0) << "a file was left open";
    return ok;
  }

  TestFileSystem files;
  std::ostringstream messages;
  std::unique_ptr<std::uint8_t[]> bytes;
  // An arbitrary start value, so that both an untouched count and one set to 0 can be told apart.
  std::uint32_t byteCount = 77;
};

TEST_F(ReadWholeFile, ReadsTheWholeFile) {
  files.files["a.inf"] = std::string("\x01\x02\x03", 3);
  ASSERT_TRUE(read("a.inf"));
  EXPECT_EQ(byteCount, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.get()), 3), "\x01\x02\x03");
  EXPECT_EQ(messages.str(), "");
}

TEST_F(ReadWholeFile, MissingFileLeavesTheFieldsUntouched) {
  // A real buffer is needed here: a null pointer could not show whether it had been kept.
  bytes.reset(new std::uint8_t[1]);
  const std::uint8_t* before = bytes.get();
  EXPECT_FALSE(read("missing.inf"));
  EXPECT_EQ(messages.str(), "Failed to Open File\n");
  EXPECT_EQ(bytes.get(), before);
  EXPECT_EQ(byteCount, 77u);
}

TEST_F(ReadWholeFile, EmptyFile) {
  files.files["e.ver"] = "";
  EXPECT_FALSE(read("e.ver"));
  EXPECT_EQ(messages.str(), "Failed to read file. File is Empty?\n");
  EXPECT_EQ(byteCount, 0u);
  EXPECT_EQ(bytes, nullptr);
}

TEST_F(ReadWholeFile, FailuresToCopyLeaveNothingBehind) {
  // A read that falls short of the size, and sizes that a 32-bit count
  // cannot hold (these fail before anything is allocated).
  for (const std::uint64_t size : {std::uint64_t{9}, std::uint64_t{1} << 32, ~std::uint64_t{0}}) {
    SCOPED_TRACE(size);
    files.files["big.ver"] = "12345678";
    // The first size asks for one byte more than the eight stored.
    files.sizeReports["big.ver"] = size;
    messages.str("");
    // The pass before left 0 here, which would make the check below prove nothing.
    byteCount = 77;
    EXPECT_FALSE(read("big.ver"));
    EXPECT_EQ(messages.str(), "Failed to copy file into memory\n");
    EXPECT_EQ(byteCount, 0u);
    EXPECT_EQ(bytes, nullptr);
  }
}

}  // namespace
