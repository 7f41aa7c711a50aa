#pragma once
// Files as the system reads and writes them. Linux does no text-mode
// translation, so these classes do it: in text mode a CR LF read becomes LF
// and an LF written becomes CR LF, which is what makes a line written as
// "...\r\n" land on disk as CR CR LF. Every write goes to a temporary file in
// the target's folder and is renamed over the target only when complete.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corv {

// A buffered file opened for reading ("rt" or "rb").
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens `path`. Text mode skips a UTF-8 byte-order mark at the start.
  // Returns false (and keeps errno) when the file cannot be opened.
  bool Open(const std::string& path, bool text_mode);
  bool is_open() const { return fd_ >= 0; }
  void Close();

  // Switches line reading between text and byte mode on the open file.
  void set_text_mode(bool on) { text_mode_ = on; }
  bool text_mode() const { return text_mode_; }

  // The next byte without consuming it, or -1 at the end of the file.
  int Peek();
  int64_t Size() const;  // bytes in the file
  int64_t Tell() const { return buffer_offset_ + static_cast<int64_t>(pos_); }
  bool Seek(int64_t position);

  // Reads one whole line, its LF included when present (text mode delivers a
  // CR LF ending as LF). Only the first `limit` bytes are kept; the rest of a
  // longer line is consumed and dropped, so a long line never turns into two.
  // Returns false at the end of the file when nothing was read.
  bool ReadLine(std::string& line, size_t limit);

  // Reads up to `size` bytes; returns how many were read.
  size_t Read(void* destination, size_t size);

 private:
  bool Fill();

  int fd_ = -1;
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

  // Replace mode writes to a temporary file beside `path`; Commit renames it
  // over `path`. Append mode writes to `path` itself. Either fails with
  // EACCES when `path` exists and is read-only. Text mode translates LF to
  // CR LF and starts a new or empty file with the UTF-8 byte-order mark.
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
  // Removes the temporary file; the previous file stays.
  void Abandon();

  int error() const { return error_; }
  const std::string& path() const { return path_; }
  // Bytes handed to Write/WriteRaw so far (before translation).
  uint64_t bytes_written() const { return bytes_written_; }

 private:
  bool Flush();

  int fd_ = -1;
  Mode mode_ = Mode::Replace;
  bool text_mode_ = false;
  bool failed_ = false;
  int error_ = 0;
  std::string path_;
  std::string temp_path_;
  std::string buffer_;
  uint64_t bytes_written_ = 0;
};

// Removes the write permission of `path` (post-run overwrite protection).
bool SetReadOnly(const std::string& path);
bool FileExists(const std::string& path);

// Test seam: the next writes fail with `error` once `after_bytes` more bytes
// have reached the disk; a negative count turns the fault off.
void InjectWriteFault(int64_t after_bytes, int error);

}  // namespace corv
