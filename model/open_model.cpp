/*
 * Loads a model in two stages that share one byte source: the header must be read and its counts
 * decoded before the companions, whose sizes depend on them. Header trouble ends the run, while
 * companion trouble is only reported.
 */
#include "model/open_model.h"

#include "model/byte_source.h"
#include "model/model_format.h"
#include "model/names.h"
#include "model/whole_file.h"

namespace {

constexpr const char kHeaderTooShort[] = "Header file is shorter than 8 bytes\n";
static_assert(kHeaderSize == 8, "the message names the header's size");
constexpr const char kFileTooShort[] = "File is shorter than its records\n";

}  // namespace

bool openModel(Io& io, const std::string& headerPath, Mesh& mesh) {
  ByteSource source;
  // No message is added here, since readWholeFile has already given the reason.
  if (!readWholeFile(io, headerPath, source.bytes, source.byteCount)) {
    return false;
  }
  source.cursor = 0;
  if (!mesh.readCounts(source)) {
    io.report.say({Said::kHeaderTooShort, headerPath, 0, 0, kHeaderTooShort});
    return false;
  }
  Report& report = io.report;
  mesh.loadCompanions(io.files, source, folderOf(headerPath), baseNameOf(headerPath),
                      kEveryCompanion, [&report](const UnreadCompanion& unread) {
                        // Tested first, because a companion that is too short was itself read
                        // successfully and has no read failure to report.
                        if (unread.tooShort) {
                          report.say({Said::kFileTooShort, unread.path, 0, 0, kFileTooShort});
                        } else {
                          sayUnread(report, unread.path, unread.read);
                        }
                        // Going on after each failure means one run reports every unreadable
                        // companion.
                        return true;
                      });
  return true;
}
