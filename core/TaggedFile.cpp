#include "core/TaggedFile.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "core/Messages.h"
#include "core/Paths.h"
#include "core/Text.h"

namespace corv {

namespace {

constexpr size_t kTextLineUnits = 10069;  // longest text line looked at, UTF-16 units
constexpr size_t kByteLineBytes = 10109;  // longest byte line looked at
constexpr size_t kByteValueUnits = 1999;  // byte-variant values after conversion
// A UTF-16 unit takes at most 3 bytes of UTF-8 (a 4-byte sequence is 2 units);
// one more unit's worth keeps a sequence cut by the byte limit out of reach.
constexpr size_t kTextLineBytes = 4 * kTextLineUnits;

struct TaggedLine {
  std::string_view key;
  std::string_view value;
};

// "<key>=value": the key is the text up to the first '>', which must be
// followed by '='. The parts still carry their full length.
std::optional<TaggedLine> SplitTaggedLine(std::string_view line) {
  if (line.empty() || line[0] != '<') return std::nullopt;
  const size_t close = line.find('>');
  if (close == std::string_view::npos || close + 1 >= line.size() || line[close + 1] != '=')
    return std::nullopt;
  return TaggedLine{line.substr(1, close - 1), line.substr(close + 2)};
}

std::string_view EndAtLineBreak(std::string_view text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

// Text variant: the line is UTF-8 text with its ending turned into LF.
bool ParseTextLine(std::string_view raw, std::string& key, std::string& value) {
  const std::string clean = SanitizeUtf8(raw);
  const auto parts = SplitTaggedLine(CutToUtf16Units(clean, kTextLineUnits));
  if (!parts) return false;
  key = CutToUtf16Units(parts->key, kTaggedKeyMax);
  value = EndAtLineBreak(CutToUtf16Units(parts->value, kTaggedValueMax));
  return true;
}

// Byte variant: limits count bytes on disk; the value ends at CR LF.
bool ParseByteLine(std::string_view raw, std::string& key, std::string& value) {
  if (!raw.empty() && static_cast<unsigned char>(raw[0]) == 0xEF) {
    if (!raw.starts_with("\xEF\xBB\xBF")) return false;
    raw.remove_prefix(3);
  }
  const auto parts = SplitTaggedLine(raw);
  if (!parts) return false;
  std::string_view v = parts->value;
  v = v.substr(0, v.find("\r\n"));
  // A last line ending in a bare LF: the LF ends the line, it is no content.
  if (!v.empty() && v.back() == '\n' && v.size() == parts->value.size()) v.remove_suffix(1);
  key = SanitizeUtf8(CutToBytes(parts->key, kTaggedKeyMax));
  value = CutToUtf16Units(SanitizeUtf8(CutToBytes(v, kTaggedValueMax)), kByteValueUnits);
  return true;
}

// Reads one line and splits it; false when there is no line or it is not a
// tagged line.
bool ReadTaggedLine(InputFile& file, bool byte_variant, std::string& key, std::string& value) {
  std::string line;
  if (!file.ReadLine(line, byte_variant ? kByteLineBytes : kTextLineBytes)) return false;
  return byte_variant ? ParseByteLine(line, key, value) : ParseTextLine(line, key, value);
}

// The first line must be "<TYPE>=expected_type".
bool ReadTypeLine(InputFile& file, std::string_view expected_type, bool byte_variant,
                  TaggedList& list) {
  std::string key, value;
  if (!ReadTaggedLine(file, byte_variant, key, value)) return false;
  if (key != "TYPE" || value != expected_type) return false;
  list.Insert(key, value);
  return true;
}

// Whether the line at the file position may be a tagged line. A byte-order
// mark is only looked at on the first line: that is the only place a writer
// puts one.
bool NextLineMayBeTagged(InputFile& file, bool byte_variant, bool first_line) {
  const int next = file.Peek();
  if (next == '<') return true;
  return byte_variant && first_line && next == 0xEF;
}

// Inserts tagged lines until the body starts; leaves the file at the body.
void ReadTaggedLines(InputFile& file, bool byte_variant, bool first_line, TaggedList& list) {
  std::string key, value;
  for (;; first_line = false) {
    const int64_t line_start = file.Tell();
    if (!NextLineMayBeTagged(file, byte_variant, first_line)) return;
    if (!ReadTaggedLine(file, byte_variant, key, value)) {
      file.Seek(line_start);
      return;
    }
    list.Insert(key, value);
  }
}

}  // namespace

// ---------------------------------------------------------------- TaggedList

void TaggedList::Insert(std::string_view key, std::string_view value) {
  TaggedEntry entry;
  entry.key = ToUpperAscii(CutToUtf16Units(key, kTaggedKeyMax));
  entry.value = CutToUtf16Units(value, kTaggedValueMax);
  entry.key_sum = Utf16Sum(entry.key);
  const uint32_t sum = entry.key_sum;
  entries_.emplace(sum, std::move(entry));
}

std::string TaggedList::Take(std::string_view key) {
  auto [it, end] = entries_.equal_range(Utf16Sum(key));
  for (; it != end; ++it) {
    if (it->second.key != key) continue;
    std::string value = std::move(it->second.value);
    entries_.erase(it);
    return value;
  }
  return {};
}

std::vector<std::string> TaggedList::TakeAll(std::string_view key) {
  std::vector<std::string> values;
  auto [it, end] = entries_.equal_range(Utf16Sum(key));
  while (it != end) {
    if (it->second.key == key) {
      values.push_back(std::move(it->second.value));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  return values;
}

// ------------------------------------------------------------------- Reading

int ReadTaggedHeader(InputFile& file, const std::string& file_name, std::string_view expected_type,
                     bool byte_variant, TaggedList& list, Host& host) {
  list.Clear();
  try {
    const bool check_type = !expected_type.empty();
    if (check_type && !ReadTypeLine(file, expected_type, byte_variant, list)) {
      file.Close();
      ShowFileNotice(host, Message(msg::kNotCorrectType, {std::string_view(file_name)}));
      return kTaggedWrongType;
    }
    ReadTaggedLines(file, byte_variant, /*first_line=*/!check_type, list);
  } catch (const std::bad_alloc&) {
    list.Clear();
    host.Warn(Message(msg::kOutOfMemory));
    return kTaggedOutOfMemory;
  }
  return kTaggedRead;
}

// ------------------------------------------------------------------- Writing

TaggedWriter::TaggedWriter(OutputFile& file, std::string file_name, bool byte_variant, Host& host)
    : file_(file), file_name_(std::move(file_name)), byte_variant_(byte_variant), host_(host) {}

bool TaggedWriter::WriteType(std::string_view type_value) {
  return WriteValue("TYPE", type_value);
}

bool TaggedWriter::WriteValue(std::string_view key, std::string_view value) {
  std::string line;
  line.reserve(key.size() + value.size() + 5);
  line += '<';
  line += EndAtLineBreak(key);
  line += ">=";
  line += EndAtLineBreak(value);
  line += byte_variant_ ? "\r\n" : "\n";
  return Put(line);
}

bool TaggedWriter::WriteBody(std::string_view text) {
  return Put(text);
}

bool TaggedWriter::Put(std::string_view bytes) {
  if (failed_) return false;
  const bool ok = byte_variant_ ? file_.WriteRaw(bytes.data(), bytes.size()) : file_.Write(bytes);
  return ok || Fail();
}

bool TaggedWriter::Commit() {
  if (failed_) return false;
  return file_.Commit() || Fail();
}

bool TaggedWriter::Fail() {
  failed_ = true;
  const int error = file_.error();
  file_.Abandon();
  ReportWriteError(host_, error, file_name_);
  return false;
}

// ------------------------------------------------------------------- Notices

Answer ShowFileNotice(Host& host, const std::string& text) {
  return host.Notice(text, kFileNoticeSeconds);
}

void ReportWriteError(Host& host, int error, const std::string& file_name) {
  ShowFileNotice(host, FileErrorText(error) + "\n" + file_name);
}

void ReportOpenError(Host& host, int error, const std::string& file_name,
                     const std::string& missing_notice) {
  if (error == ENOENT) {
    ShowFileNotice(host, missing_notice);
  } else {
    ReportWriteError(host, error, file_name);
  }
}

bool WriteTaggedBodyFile(const std::string& path, std::string_view type,
                         const std::vector<std::string>& body, std::string_view what, int channel,
                         Host& host) {
  host.Trace("Saving " + std::string(what) + " " + path + " (channel " + std::to_string(channel) +
             ")...");
  OutputFile file;
  if (!file.Open(ToNativePath(path), "wt")) {
    ReportWriteError(host, file.error(), path);
    return false;
  }
  TaggedWriter writer(file, path, false, host);
  bool ok = writer.WriteType(type);
  for (auto line = body.begin(); ok && line != body.end(); ++line) ok = writer.WriteBody(*line);
  if (!ok || !writer.Commit()) return false;
  host.Trace("..saved");
  return true;
}

}  // namespace corv
