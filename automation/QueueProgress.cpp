/*
 * Stores how far a queue run has come in a small tagged file beside the queue, and reads it back.
 * The position is kept together with the size and SHA-256 of the queue file, which lets a caller
 * tell whether the queue is still the one the progress belongs to. Reading checks the values
 * before handing them over and answers nothing when they do not fit, leaving a trace line; writing
 * commits only after every value has been written.
 */
#include "automation/QueueProgress.h"

#include <openssl/evp.h>

#include <memory>

#include "core/FileIO.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/TaggedFile.h"
#include "platform/Host.h"

namespace corv {

namespace {

std::string IntText(int64_t value) {
  std::string text;
  AppendInt(text, value);
  return text;
}

// Rows 1, 2 and 5 become "1,2,5", the form ReadRows takes; no rows give an empty text, which reads
// back as an empty list.
std::string RowsText(const std::vector<int>& rows) {
  std::string text;
  for (int row : rows) {
    if (!text.empty()) text += ',';
    AppendInt(text, row);
  }
  return text;
}

// "1,2,5": rows are at least 1; anything else ends the list.
std::vector<int> ReadRows(std::string_view text) {
  std::vector<int> rows;
  size_t pos = 0;
  int64_t row = 0;
  while (ScanIntInRange(text, pos, 1, INT32_MAX, row)) {
    rows.push_back(static_cast<int>(row));
    if (!ScanLiteral(text, pos, ",")) break;
  }
  return rows;
}

// The whole number is scanned as 64 bits, so the caller can compare it with a narrower limit
// before converting.
bool ReadInt(TaggedList& list, std::string_view key, int64_t min, int64_t& value) {
  const std::string text = list.Take(key);
  size_t pos = 0;
  return ScanIntInRange(text, pos, min, INT64_MAX, value);
}

}  // namespace

// The suffix is added to the full name, so AUTO.QUE gives AUTO.QUE.progress.
std::string QueueProgressPath(const std::string& queue_path) {
  return queue_path + ".progress";
}

// On any failure the digest is empty and the size 0, since both are filled in only after the last
// block has been hashed. The context is freed on each return path by its unique_ptr.
QueueIdentity QueueFileIdentity(const std::string& queue_path) {
  QueueIdentity identity;
  InputFile file;
  if (!file.Open(ToNativePath(queue_path), false)) return identity;
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(),
                                                                   &EVP_MD_CTX_free);
  if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1) return identity;
  char buffer[16384];
  int64_t size = 0;
  for (size_t n; (n = file.Read(buffer, sizeof buffer)) > 0; size += static_cast<int64_t>(n))
    if (EVP_DigestUpdate(md.get(), buffer, n) != 1) return identity;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(md.get(), digest, &length) != 1) return identity;
  static const char kHex[] = "0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0xaf adds "a" and then "f". The 32 bytes of SHA-256 thus give the
    // 64 characters that ReadQueueProgress asks for.
    identity.sha256 += kHex[digest[i] >> 4];
    identity.sha256 += kHex[digest[i] & 15];
  }
  identity.size = size;
  return identity;
}

std::optional<QueueProgress> ReadQueueProgress(const std::string& path, Host& host) {
  // No progress file is an ordinary case and leaves no trace line, unlike a file that is there but
  // cannot be read.
  if (!FileExists(ToNativePath(path))) return std::nullopt;
  InputFile file;
  if (!file.Open(ToNativePath(path), true)) {
    host.Trace("Autosampler progress " + path + " not read: " + FileErrorText(file.error()));
    return std::nullopt;
  }
  // Read without the kind check, whose notice is for files a person opened:
  // a progress file that does not read only means a start from the top.
  TaggedList list;
  if (ReadTaggedHeader(file, path, {}, false, list, host) != kTaggedRead ||
      list.Take("TYPE") != kQueueProgressType) {
    host.Trace("Autosampler progress " + path + " not read: not a progress file");
    return std::nullopt;
  }
  QueueProgress progress;
  int64_t size = 0;
  int64_t passes = 0;
  int64_t row = 0;
  progress.queue.sha256 = list.Take("QUEUE SHA256");
  // The INT32_MAX checks must precede the casts to int below. A progress written with the empty
  // digest of a failed QueueFileIdentity is refused here by its length.
  if (!ReadInt(list, "QUEUE SIZE", 0, size) || !ReadInt(list, "PASS", 0, passes) ||
      !ReadInt(list, "ROW", 1, row) || progress.queue.sha256.size() != 64 || passes > INT32_MAX ||
      row > INT32_MAX) {
    host.Trace("Autosampler progress " + path + " not read: a value is missing or out of range");
    return std::nullopt;
  }
  progress.queue.size = size;
  progress.passes_done = static_cast<int>(passes);
  progress.row = static_cast<int>(row);
  progress.finished = ReadRows(list.Take("FINISHED"));
  return progress;
}

bool WriteQueueProgress(const std::string& path, const QueueProgress& progress, Host& host) {
  OutputFile file;
  if (!file.Open(ToNativePath(path), "wt")) {
    ReportWriteError(host, file.error(), path);
    return false;
  }
  TaggedWriter writer(file, path, false, host);
  // The chain stops at the first failed write, so Commit is reached only with every value written.
  return writer.WriteType(kQueueProgressType) &&
         writer.WriteValue("QUEUE SIZE", IntText(progress.queue.size)) &&
         writer.WriteValue("QUEUE SHA256", progress.queue.sha256) &&
         writer.WriteValue("PASS", IntText(progress.passes_done)) &&
         writer.WriteValue("ROW", IntText(progress.row)) &&
         writer.WriteValue("FINISHED", RowsText(progress.finished)) && writer.Commit();
}

}  // namespace corv
