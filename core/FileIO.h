#pragma once
// Files as the system reads and writes them. Linux does no text-mode
// translation, so these classes do it: in text mode a CR LF read becomes LF
// and an LF written becomes CR LF, which is what makes a line written as
// "...\r\n" land on disk as CR CR LF. Every write goes to a temporary file in
// the target's folder and is renamed over the target only when complete.
//
// Only regular files are read and written: a device, a FIFO or a socket
// where a file is expected would be read for ever or replaced by a file.

#include <sys/types.h>
#include <cstddef>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corv {

// The error of a file that is not a regular file (a device, a FIFO, a
// socket). No system error says that, so it has a number of its own.
inline constexpr int kErrorNotRegularFile = 0x10000;

// The system's text for `error` ("Permission denied"), "Not a regular file"
// for kErrorNotRegularFile, and an I/O error's text for 0 (unknown).
std::string FileErrorText(int error);

// A buffered file opened for reading ("rt" or "rb").
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens `path`. Text mode skips a UTF-8 byte-order mark at the start.
  // Returns false when the file cannot be opened or is not a regular file
  // (EISDIR for a folder, kErrorNotRegularFile for the rest); error() says why.
  bool Open(const std::string& path, bool text_mode);
  bool is_open() const { return fd_ >= 0; }
  void Close();
  int error() const { return error_; }

  // Switches line reading between text and byte mode on the open file.
  void set_text_mode(bool on) { text_mode_ = on; }
  bool text_mode() const { return text_mode_; }

  // The next byte without consuming it, or -1 at the end of the file.
  int Peek();
  int64_t Size() const;  // bytes in the file
  int64_t Tell() const { return buffer_offset_ + static_cast<int64_t>(pos_); }
  bool Seek(int64_t position);

  // Reads one whole line, its LF included when present. Text mode delivers
  // a CR LF ending as LF and a CR CR LF ending as CR LF (the ending files of
  // earlier installations carry), and ends a line at a CR that no LF follows,
  // delivering it as LF (files from systems whose lines end in CR alone).
  // Only the first `limit` bytes are kept; the rest of a longer line is
  // consumed and dropped, so a long line never turns into two.
  // Returns false at the end of the file when nothing was read. A line
  // longer than kLineConsumeMax is no text line at all (a sparse file of
  // zeros): it ends what can be read of the file, up to the next Seek.
  bool ReadLine(std::string& line, size_t limit);
  static constexpr int64_t kLineConsumeMax = int64_t{16} << 20;

  // Reads up to `size` bytes; returns how many were read.
  size_t Read(void* destination, size_t size);

 private:
  bool Fill();
  int PeekAt(size_t ahead);
  void EndCarriageReturnLine(std::string& line, size_t limit);

  int fd_ = -1;
  int error_ = 0;
  bool ended_ = false;  // an endless line was met
  bool text_mode_ = false;
  std::vector<char> buffer_;
  size_t pos_ = 0;
  size_t len_ = 0;
  int64_t buffer_offset_ = 0;  // file offset of buffer_[0]
};

// A file opened for writing ("wt", "wb") or appending ("at", "ab").
class OutputFile {
 public:
  enum class Mode { Replace, Append };

  OutputFile() = default;
  ~OutputFile();  // abandons an uncommitted file
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // A `path` that is a symbolic link is written through: its target is the
  // file written. Replace mode writes to a temporary file in the target's
  // folder, named after this process; Commit renames it over the target,
  // which keeps its permissions (a new file gets the process's default
  // ones). Append mode adds to the target itself, all at once on Commit; a
  // failed append leaves the file as it was (a file it created is removed).
  // Fails with EACCES when the target exists and is read-only, EISDIR or
  // kErrorNotRegularFile when it is not a regular file, ELOOP for a link
  // loop. Text mode translates LF to CR LF and starts a new or empty file
  // with the UTF-8 byte-order mark.
  //
  // The first write into a folder in a process removes the temporary files
  // that writers killed before they could commit left there: only names of
  // this pattern whose process has ended and that have not changed for a
  // while, so the file of a writer at work is never taken.
  bool Open(const std::string& path, Mode mode, bool text_mode);
  // Opens with a C mode text: "wt", "wb", "at" or "ab".
  bool Open(const std::string& path, std::string_view mode);
  bool is_open() const { return fd_ >= 0; }
  // Switches LF translation on the open file (a text section after a binary one).
  void set_text_mode(bool on) { text_mode_ = on; }

  // Returns false once any write has failed; error() tells why.
  bool Write(std::string_view bytes);
  bool WriteRaw(const void* data, size_t size);  // never translated

  // Flushes, syncs and puts the file in place. False when anything failed;
  // then the previous file at `path` is untouched.
  bool Commit();
  // Removes the temporary file (or, appending, the file Open created); the
  // previous file stays.
  void Abandon();

  int error() const { return error_; }
  const std::string& path() const { return path_; }
  // Bytes handed to Write/WriteRaw so far (before translation).
  uint64_t bytes_written() const { return bytes_written_; }

 private:
  bool OpenReplace(mode_t target_mode, bool target_exists);
  bool OpenAppend();
  bool Flush();
  bool CommitReplace(bool ok);
  bool CommitAppend();

  int fd_ = -1;
  Mode mode_ = Mode::Replace;
  bool text_mode_ = false;
  bool mark_empty_file_ = false;  // append: a byte-order mark when the file is empty
  bool created_ = false;          // append: Open made the file
  bool failed_ = false;
  int error_ = 0;
  std::string path_;
  std::string target_;  // path_ with its links followed
  std::string temp_path_;
  std::string buffer_;
  uint64_t bytes_written_ = 0;
};

// Removes the write permission of `path` (post-run overwrite protection).
bool SetReadOnly(const std::string& path);
bool FileExists(const std::string& path);

// An advisory lock held on `path` (created 0600, never through a link) for
// the object's life. Files rewritten by renaming a new one over them are
// locked through a file beside them that is never replaced: a lock on the
// rewritten file would not hold off a process that opened the old one.
class LockFile {
 public:
  enum class Mode { Wait, Try };
  explicit LockFile(const std::string& path, Mode mode = Mode::Wait);
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  bool held() const { return fd_ >= 0; }
  // Mode::Try only: another holder has it.
  bool taken_by_other() const { return taken_by_other_; }

 private:
  int fd_ = -1;
  bool taken_by_other_ = false;
};

// Test seam: the next writes fail with `error` once `after_bytes` more bytes
// have reached the disk; a negative count turns the fault off.
void InjectWriteFault(int64_t after_bytes, int error);

}  // namespace corv
