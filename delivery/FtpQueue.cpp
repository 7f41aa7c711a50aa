#include "delivery/FtpQueue.h"

#include <algorithm>

#include "core/FileIO.h"
#include "delivery/FtpNames.h"

namespace corv {

namespace {

constexpr size_t kMaxLine = 4096;
constexpr size_t kMaxPairs = 100000;
// A queue beyond this is not a queue this system wrote.
constexpr int64_t kMaxQueueBytes = int64_t{64} << 20;

template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  while (!text.empty())
    if (!visit(TakeLine(text))) return;
}

bool ReadWhole(const std::string& path, std::string& text) {
  InputFile in;
  if (!in.Open(path, false)) return false;
  const int64_t size = in.Size();
  if (size < 0 || size > kMaxQueueBytes) return false;
  text.resize(static_cast<size_t>(size));
  text.resize(in.Read(text.data(), text.size()));
  return true;
}

// The queue is appended to and rewritten by more than one process (the
// program, `acquire`, a resend run from a timer): both take the lock file
// beside it.
LockFile QueueLock(const std::string& queue_path) {
  return LockFile(queue_path + ".lock");
}

std::string FieldOf(const std::string& text) {
  if (text.find(',') == std::string::npos && (text.empty() || text.front() != '"')) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// One field from the front of `line`, up to its comma (which is taken
// too); false when there was no comma.
bool TakeField(std::string_view& line, std::string& field) {
  field.clear();
  if (line.empty() || line.front() != '"') {
    const size_t comma = line.find(',');
    field = std::string(line.substr(0, comma));
    line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    return comma != std::string_view::npos;
  }
  size_t i = 1;
  for (; i < line.size(); ++i) {
    if (line[i] != '"') {
      field += line[i];
    } else if (i + 1 < line.size() && line[i + 1] == '"') {
      field += '"';
      ++i;
    } else {
      break;
    }
  }
  line = i + 1 < line.size() ? line.substr(i + 1) : std::string_view();
  // Text between the closing quote and the comma belongs to no field.
  const size_t comma = line.find(',');
  line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
  return comma != std::string_view::npos;
}

}  // namespace

std::string FtpQueueLine(const QueuedFile& f) {
  return FieldOf(f.local_path) + "," + FieldOf(f.remote_name) + "\r\n";
}

std::vector<QueuedFile> ParseFtpQueue(std::string_view text) {
  std::vector<QueuedFile> pairs;
  ForEachLine(text, [&pairs](std::string_view line) {
    if (line.empty()) return true;
    if (line.size() > kMaxLine) line = line.substr(0, kMaxLine);
    QueuedFile f;
    if (TakeField(line, f.local_path)) TakeField(line, f.remote_name);
    pairs.push_back(std::move(f));
    return pairs.size() < kMaxPairs;
  });
  return pairs;
}

LockFile TakeFtpResendLock(const std::string& queue_path) {
  return LockFile(queue_path + ".send.lock", LockFile::Mode::Try);
}

int CountFtpQueue(std::string_view text) {
  int count = 0;
  ForEachLine(text, [&count](std::string_view line) {
    if (line.find(',') != std::string_view::npos) ++count;
    return true;
  });
  return count;
}

std::vector<QueuedFile> ReadFtpQueue(const std::string& path) {
  std::string text;
  if (!ReadWhole(path, text)) return {};
  return ParseFtpQueue(text);
}

int FtpQueueCount(const std::string& path) {
  std::string text;
  if (!ReadWhole(path, text)) return 0;
  return CountFtpQueue(text);
}

bool CanQueue(const QueuedFile& file) {
  const auto plain = [](const std::string& text) {
    return text.find_first_of("\r\n") == std::string::npos;
  };
  return !file.local_path.empty() && plain(file.local_path) && plain(file.remote_name) &&
         FtpQueueLine(file).size() <= kMaxLine + 2;
}

bool AppendFtpQueue(const std::string& path, const QueuedFile& file) {
  if (!CanQueue(file)) return false;
  // Binary: the CR LF is written as it stands and no byte-order mark starts
  // the file, which stays 8-bit text.
  const LockFile lock = QueueLock(path);
  OutputFile out;
  if (!out.Open(path, OutputFile::Mode::Append, false)) return false;
  out.Write(FtpQueueLine(file));
  return out.Commit();
}

bool RemoveFromFtpQueue(const std::string& path, const QueuedFile& sent) {
  const LockFile lock = QueueLock(path);
  std::string text;
  if (!ReadWhole(path, text)) return false;
  std::string kept;
  bool removed = false;
  ForEachLine(text, [&](std::string_view line) {
    if (line.empty()) return true;
    // A line is kept as it stands, however long.
    if (!removed) {
      const std::vector<QueuedFile> pair = ParseFtpQueue(line);
      if (!pair.empty() && pair.front() == sent) {
        removed = true;
        return true;
      }
    }
    kept.append(line);
    kept.append("\r\n");
    return true;
  });
  if (!removed) return true;
  OutputFile out;
  if (!out.Open(path, OutputFile::Mode::Replace, false)) return false;
  out.Write(kept);
  return out.Commit();
}

}  // namespace corv
