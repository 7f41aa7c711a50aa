#pragma once
// The tagged block that opens every file the system writes for its users:
// lines "<KEY>=value", the first one "<TYPE>=kind". A file may go on after the
// block with lines of its own (the body), which the owning format reads itself.
//
// Two encodings: the text variant (UTF-8 text files, CR LF on disk, read and
// written through text-mode files) and the byte variant (the header of the
// binary chromatogram file, read and written as raw bytes, lines ending CR LF).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/FileIO.h"
#include "platform/Host.h"

namespace corv {

inline constexpr size_t kTaggedKeyMax = 59;      // UTF-16 units (bytes in the byte variant)
inline constexpr size_t kTaggedValueMax = 9999;  // UTF-16 units (bytes in the byte variant)

// One tagged line held in memory.
struct TaggedEntry {
  std::string key;       // upper case, at most 59 UTF-16 units
  std::string value;     // at most 9999 UTF-16 units
  uint32_t key_sum = 0;  // sum of the key's UTF-16 code units
};

// The entries of the file being read. Entries stay in ascending order of
// key_sum and entries with equal sums keep file order, so a key that occurs
// several times is taken in file order.
class TaggedList {
 public:
  // Upper-cases the key (ASCII), cuts it to 59 UTF-16 units and the value to
  // 9999. Throws std::bad_alloc like any allocation.
  void Insert(std::string_view key, std::string_view value);

  // The value of the first entry whose key equals `key` exactly (callers pass
  // upper case); the entry is consumed. "" when there is none. Ask again for
  // the same key to read repeated lines in file order.
  std::string Take(std::string_view key);

  // Every remaining value of `key`, in file order; all of them are consumed.
  std::vector<std::string> TakeAll(std::string_view key);

  void Clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  // multimap inserts equal keys after the existing ones: that is file order.
  std::multimap<uint32_t, TaggedEntry> entries_;
};

enum TaggedReadResult : int { kTaggedWrongType = 0, kTaggedRead = 1, kTaggedOutOfMemory = 2 };

// Empties `list` and loads the tagged block of `file` into it.
// - The text variant expects `file` opened in text mode, the byte variant in
//   byte mode.
// - `expected_type` empty: no kind check, the first line is an ordinary entry.
//   Otherwise the first line must be "<TYPE>=expected_type" (case matters);
//   when it is not, the file is closed, message 14 is shown as a file notice
//   and kTaggedWrongType is returned. The TYPE line is kept as an entry.
// - kTaggedOutOfMemory: the list is emptied and message 6 shown.
// On kTaggedRead, `file` stands at the start of the first line after the
// block: the first line that does not begin with '<', or that begins with '<'
// but is not a tagged line. A binary body is read from there unchanged.
int ReadTaggedHeader(InputFile& file, const std::string& file_name, std::string_view expected_type,
                     bool byte_variant, TaggedList& list, Host& host);

// Writes tagged lines to an open OutputFile: "<KEY>=value\n" through a
// text-mode file in the text variant (CR LF on disk), "<KEY>=value\r\n" as raw
// bytes in the byte variant. Keys and values are written as they are, except
// that each is cut at its first CR or LF: a line break would end the line on
// reading anyway, and must not let a value start a tagged line of its own.
//
// A line counts as written only when all of it was handed to the file without
// error; the file buffers, so a failure may surface on a later line or on
// Commit. On the first failure the error is shown (ReportWriteError), the file
// is abandoned (the previous file on disk stays) and every later call returns
// false: the caller simply stops writing.
class TaggedWriter {
 public:
  TaggedWriter(OutputFile& file, std::string file_name, bool byte_variant, Host& host);

  bool WriteType(std::string_view type_value);  // the "<TYPE>=..." line
  bool WriteValue(std::string_view key, std::string_view value);

  // For formats that go on with a body: raw text written through the same
  // file, with the same failure handling.
  bool WriteBody(std::string_view text);

  // Puts the file in place; a failure is reported like a write failure.
  bool Commit();

  bool failed() const { return failed_; }
  const std::string& file_name() const { return file_name_; }

 private:
  bool Put(std::string_view bytes);
  bool Fail();

  OutputFile& file_;
  std::string file_name_;
  bool byte_variant_;
  Host& host_;
  bool failed_ = false;
};

// File notices close themselves so that an unattended instrument is never
// blocked by a file error.
// Writes a text-variant file of kind `type` whose body is `body`'s lines
// (each already ending as its format says), with the progress lines
// "Saving <what> %s (channel %d)..." and "..saved" in the trace. False after
// the write-error notice; the previous file stays.
bool WriteTaggedBodyFile(const std::string& path, std::string_view type,
                         const std::vector<std::string>& body, std::string_view what, int channel,
                         Host& host);

inline constexpr int kFileNoticeSeconds = 30;
Answer ShowFileNotice(Host& host, const std::string& text);

// The system's text for `error`, a line break and the file name, shown as a
// file notice. An error of 0 (unknown) is shown as an I/O error.
void ReportWriteError(Host& host, int error, const std::string& file_name);

// A file that could not be opened for reading: `missing_notice` (the
// reader's own "not found" text) when it does not exist, otherwise the
// system's reason with the file name, as for a write error: a folder, a
// permission or a link loop is no missing file.
void ReportOpenError(Host& host, int error, const std::string& file_name,
                     const std::string& missing_notice);

}  // namespace corv
