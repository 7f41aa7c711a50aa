#pragma once
// The progress of a queue started from its file on the command line, kept
// beside that file so that a queue started again after a crash goes on at
// the row that was running and never runs a finished row twice. The queue
// file itself is never written. A tagged text file of its own kind:
//
//   <TYPE>=AUTOSAMPLER PROGRESS
//   <QUEUE SIZE>=412
//   <QUEUE SHA256>=9f86d081884c7d65...
//   <PASS>=0
//   <ROW>=3
//   <FINISHED>=1,2
//
// QUEUE SIZE and QUEUE SHA256 name the queue file's bytes the progress
// belongs to (an edited queue file does not resume), PASS is the passes
// done when ROW (the row running or waiting for its start) was loaded, and
// FINISHED lists the rows of that pass whose runs ended and were saved.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corv {

class Host;

inline constexpr std::string_view kQueueProgressType = "AUTOSAMPLER PROGRESS";

// "Q.QUE" keeps its progress in "Q.QUE.progress".
std::string QueueProgressPath(const std::string& queue_path);

// The bytes of a queue file: their count and SHA-256 (lower-case hex).
struct QueueIdentity {
  int64_t size = -1;
  std::string sha256;
  bool known() const { return size >= 0 && !sha256.empty(); }
  bool operator==(const QueueIdentity&) const = default;
};
// Unknown (size -1) when the file cannot be read.
QueueIdentity QueueFileIdentity(const std::string& queue_path);

struct QueueProgress {
  QueueIdentity queue;
  int passes_done = 0;
  int row = 0;
  std::vector<int> finished;
};

// The progress in `path`; nothing when there is none or it does not read as
// one (a line in the trace says why, nobody is asked).
std::optional<QueueProgress> ReadQueueProgress(const std::string& path, Host& host);
// Writes `progress` to `path` through a temporary file and a rename. False
// after the write-error notice; the previous file stays.
bool WriteQueueProgress(const std::string& path, const QueueProgress& progress, Host& host);

}  // namespace corv
