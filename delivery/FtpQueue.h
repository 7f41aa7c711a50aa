#pragma once
// The send queue "FTPQUEUE.TXT": one line per file waiting to be sent, the
// local path, a comma and the remote name, CR LF line ends, 8-bit text.
// A line goes in only after its file is on disk, and a file leaves only
// after the server has confirmed it; every rewrite replaces the file
// atomically, so the queue survives a crash at any point.

#include <string>

#include <string_view>
#include <vector>
#include "core/FileIO.h"

namespace corv {

inline constexpr std::string_view kFtpQueueFileName = "FTPQUEUE.TXT";

struct QueuedFile {
  std::string local_path;
  std::string remote_name;
  bool operator==(const QueuedFile&) const = default;
};

// The pairs of the queue's text: the local path before the first comma, the
// remote name after it up to the next comma or the line end. A field that
// holds a comma or starts with a quote is written in double quotes, a quote
// in it doubled ("Plant 2, line B/R.RES",R.RES); lines that start with no
// quote read as they always did. Empty lines are no pairs. Lines are cut at
// 4096 bytes; at most 100000 pairs are read.
std::vector<QueuedFile> ParseFtpQueue(std::string_view text);

// Lines with a comma: the number of files waiting.
int CountFtpQueue(std::string_view text);

// The queue file's pairs (none when it is missing or unreadable).
std::vector<QueuedFile> ReadFtpQueue(const std::string& path);
// The number of files waiting in the queue file.
int FtpQueueCount(const std::string& path);

// A pair the line format can hold: a local path that is not empty, and no
// CR or LF in either name (they would end the line), and a line that the
// reader takes whole.
bool CanQueue(const QueuedFile& file);

// The line of one pair, CR LF included.
std::string FtpQueueLine(const QueuedFile& file);

// Held by a resend for all its work, in whichever process runs it. Taken
// without waiting: `taken_by_other()` is true when another resend has it. (When the
// lock file cannot be made at all, the resend goes on without it, as the
// queue's own writes do.)
LockFile TakeFtpResendLock(const std::string& queue_path);

// Appends one line (the file is created when missing). False when the pair
// cannot be queued or the queue file could not be written; it is then as it
// was.
bool AppendFtpQueue(const std::string& path, const QueuedFile& file);

// Takes `sent` out of the queue file: the file is read again, so a line
// that another writer appended meanwhile stays. The first line equal to
// `sent` goes; the file is replaced atomically. False when it could not be
// rewritten (the line then stays queued).
bool RemoveFromFtpQueue(const std::string& path, const QueuedFile& sent);

}  // namespace corv
