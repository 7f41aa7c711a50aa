#include "core/ChromatogramFile.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/TaggedFile.h"
#include "core/TextEscapes.h"
#include "core/TimeBase.h"
#include "platform/Host.h"

namespace corv {

namespace {

constexpr size_t kDataLineLimit = 4094;
constexpr size_t kTextPointLineLimit = 510;
constexpr size_t kBytePointLineLimit = 255;

enum class Attempt { kOk, kFailed, kOutOfMemory };

// ------------------------------------------------------------------ header

// "%d-%d-%d" or "%d:%d:%d": three numbers with one separator between them.
bool ScanTriple(std::string_view text, char separator, int32_t out[3]) {
  size_t pos = 0;
  int32_t v[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && !ScanLiteral(text, pos, std::string_view(&separator, 1))) return false;
    if (!ScanInt32(text, pos, v[i])) return false;
  }
  for (int i = 0; i < 3; ++i) out[i] = v[i];
  return true;
}

template <size_t N>
void TakeText(TaggedList& list, const char* key, FixedText<N>& field) {
  const std::string value = list.Take(key);
  if (!value.empty()) field = value;
}

void TakeReal(TaggedList& list, const char* key, double& field) {
  double v = 0;
  if (ParseLeadingReal(list.Take(key), v)) field = v;
}

// Step 3: the header values. Returns false when SIZE is missing.
bool TakeHeaderValues(TaggedList& list, Channel& c, bool user_logged_in, int64_t& size) {
  TakeText(list, "LAB NAME", c.lab_name);
  TakeText(list, "CLIENT", c.client);
  TakeText(list, "CLIENT ID", c.client_id);
  TakeText(list, "COLLECTION DATE", c.collection_date);
  TakeText(list, "HOLDING TIME", c.holding_time);
  TakeText(list, "METHOD", c.method);
  TakeText(list, "LAB ID", c.lab_id);
  TakeText(list, "DESCRIPTION", c.instrument);
  TakeText(list, "COLUMN", c.column);
  TakeText(list, "CARRIER", c.carrier);
  TakeText(list, "SAMPLE", c.sample_name);
  if (!user_logged_in) TakeText(list, "OPERATOR", c.operator_name);
  TakeText(list, "QC BATCH", c.qc_batch);
  TakeText(list, "CONDITIONS", c.conditions);
  TakeText(list, "CONTROL FILENAME", c.control_file);

  int32_t date[3] = {0, 0, 0};
  if (!ScanTriple(list.Take("DATE"), '-', date)) date[0] = date[1] = date[2] = 0;
  c.run_month = date[0], c.run_day = date[1], c.run_year = date[2];
  int32_t time[3] = {0, 0, 0};
  if (!ScanTriple(list.Take("TIME"), ':', time)) time[0] = time[1] = time[2] = 0;
  c.run_hour = time[0], c.run_minute = time[1], c.run_second = time[2];

  int32_t rate = 0;
  if (!ParseLeadingInt32(list.Take("RATE"), rate)) rate = 1;
  c.rate_index = RateIndex(rate);
  c.rate_hz = RateOfIndex(c.rate_index);

  TakeReal(list, "SAMP WEIGHT", c.sample_weight);
  TakeReal(list, "STD WEIGHT", c.standard_weight);
  const bool has_size = ParseLeadingInt(list.Take("SIZE"), size);
  list.Clear();
  c.conditions = DecodeLineBreaks(c.conditions.str());
  return has_size;
}

// ------------------------------------------------------------------ data

// The least number of bytes SIZE samples can take in a variant: four bytes
// each in binary, a digit and a line end in text. A SIZE beyond what the
// file holds is refused before anything is allocated for it.
bool SizeFits(int64_t size, int64_t bytes_left, bool text_variant) {
  if (size < 0) return false;
  return text_variant ? size <= bytes_left / 2 : size <= bytes_left / 4;
}

bool ReadSamplesText(InputFile& file, Channel& c, int64_t size) {
  std::string line;
  Sample* out = c.samples.data();
  for (int64_t i = 0; i < size; ++i) {
    if (!file.ReadLine(line, kDataLineLimit)) return false;
    if (!ParseLeadingInt32(line, out[i])) return false;
  }
  return true;
}

bool ReadSamplesBinary(InputFile& file, Channel& c, int64_t size) {
  const size_t bytes = static_cast<size_t>(size) * sizeof(Sample);
  if (bytes == 0) return true;
  // Stored little-endian, which is also this machine's order.
  return file.Read(c.samples.data(), bytes) == bytes;
}

// One "IPOINT=..." line: at least the first eight fields, index and apex
// inside the data.
bool ApplyPointLine(std::string_view line, Channel& c, int64_t size) {
  size_t pos = 0;
  if (!ScanLiteral(line, pos, "IPOINT=")) return false;
  int32_t n[5];
  double area = 0, share = 0;
  int32_t manual = 0, centroid = 0, share_centroid = 0;
  for (int i = 0; i < 5; ++i) {
    if ((i > 0 && !ScanLiteral(line, pos, ",")) || !ScanInt32(line, pos, n[i])) return false;
  }
  if (!ScanLiteral(line, pos, ",") || !ScanReal(line, pos, area)) return false;
  if (!ScanLiteral(line, pos, ",") || !ScanReal(line, pos, share)) return false;
  if (!ScanLiteral(line, pos, ",") || !ScanInt32(line, pos, manual)) return false;
  if (ScanLiteral(line, pos, ",") && ScanInt32(line, pos, centroid) && ScanLiteral(line, pos, ","))
    ScanInt32(line, pos, share_centroid);
  const int32_t index = n[1], apex = n[4];
  if (index < 0 || index >= size || apex < 0 || apex >= size) return false;
  IntegrationPoint* p = c.ipoints.Create(index, n[2], n[0]);
  p->baseline = n[3];
  p->apex = apex;
  p->area = area;
  p->parent_share = share;
  p->manual = manual;
  p->centroid = centroid;
  p->share_centroid = share_centroid;
  return true;
}

bool EndsPointLines(std::string_view line) {
  return line.empty() || static_cast<unsigned char>(line[0]) < 0x20 || line[0] == '<';
}

// Reads point lines up to the end or a line that ends them; `stop_line`
// receives that line and `stop_pos` its position.
bool ReadPointLines(InputFile& file, Channel& c, int64_t size, bool text_variant,
                    std::string& stop_line, int64_t& stop_pos) {
  const size_t limit = text_variant ? kTextPointLineLimit : kBytePointLineLimit;
  std::string line;
  stop_line.clear();
  for (;;) {
    stop_pos = file.Tell();
    if (!file.ReadLine(line, limit)) return true;
    if (EndsPointLines(line)) {
      stop_line = line;
      return true;
    }
    if (!ApplyPointLine(TrimLineEnd(line), c, size)) return false;
  }
}

// A stop on a line that begins with a control character is only a real end
// when nothing but blank lines and tagged sections follow. Otherwise the data
// were read in the wrong variant (text lines taken as binary samples) and
// ended by chance on a line end.
bool OnlySectionsFollow(InputFile& file, int64_t from) {
  file.Seek(from);
  std::string line;
  while (file.ReadLine(line, kTextPointLineLimit)) {
    if (!line.empty() && static_cast<unsigned char>(line[0]) >= 0x20 && line[0] != '<')
      return false;
  }
  return true;
}

// Component sections follow the points when the method asks for them.
bool ReadComponentSections(ChromatogramContext& ctx, InputFile& file, Channel& c,
                           const std::string& path, std::string line, int64_t line_pos,
                           bool& with_components) {
  if (!ctx.options.load_calibration_with_data || !ctx.hooks.read_components) return true;
  while (line.rfind("<TYPE>=COMP", 0) == 0) {
    file.Seek(line_pos);
    with_components = true;
    if (!ctx.hooks.read_components(file, c, path)) return false;
    line_pos = file.Tell();
    if (!file.ReadLine(line, kTextPointLineLimit)) break;
  }
  return true;
}

Attempt ReadDataAttempt(ChromatogramContext& ctx, InputFile& file, Channel& c, int64_t size,
                        bool text_variant, const std::string& path, bool& with_components) {
  FreeSampleBuffer(c);
  file.set_text_mode(text_variant);
  if (!ctx.channels.AllocateSampleBuffer(c, size, ctx.host)) return Attempt::kOutOfMemory;
  const bool data_ok =
      text_variant ? ReadSamplesText(file, c, size) : ReadSamplesBinary(file, c, size);
  if (!data_ok) return Attempt::kFailed;
  std::string stop_line;
  int64_t stop_pos = 0;
  if (!ReadPointLines(file, c, size, text_variant, stop_line, stop_pos)) return Attempt::kFailed;
  if (!stop_line.empty() && stop_line[0] != '<') {
    if (!OnlySectionsFollow(file, stop_pos)) return Attempt::kFailed;
    file.Seek(stop_pos);
  }
  if (!ReadComponentSections(ctx, file, c, path, stop_line, stop_pos, with_components))
    return Attempt::kFailed;
  return Attempt::kOk;
}

// The fields a file sets in the record it is read into (its header, the
// run length and the file name), copied between the channel and the record.
void CopyFileFields(const Channel& from, Channel& to) {
  CopyRunDescription(from, to);
  to.run_month = from.run_month, to.run_day = from.run_day, to.run_year = from.run_year;
  to.run_hour = from.run_hour, to.run_minute = from.run_minute, to.run_second = from.run_second;
  to.rate_index = from.rate_index;
  to.rate_hz = from.rate_hz;
  to.run_length = from.run_length;
  to.data_file = from.data_file;
}

// The channel takes over the run read into `read`: its header, samples and
// points, and the component table when the file held one.
void TakeReadRun(Channel& c, Channel& read, bool with_components) {
  CopyFileFields(read, c);
  FreeSampleBuffer(c);
  c.samples = std::move(read.samples);
  c.capacity = read.capacity;
  c.sample_count = read.sample_count;
  c.ipoints = std::move(read.ipoints);
  // The peaks that pointed at the old rows went with the buffer.
  if (with_components) c.components = std::move(read.components);
}

// Reads `path` into the scratch record `c`; `channel` is the channel it is
// meant for (-1: a detached record), whose rate then times the run.
int ReadInto(ChromatogramContext& ctx, int channel, const std::string& path, Channel& c,
             bool& with_components) {
  const bool ascii = ctx.options.ascii;
  InputFile file;
  if (!file.Open(path, ascii)) {
    ReportOpenError(ctx.host, file.error(), path, Message(msg::kFileNotFound, {path}));
    return kChromFailed;
  }
  TaggedList list;
  const int header = ReadTaggedHeader(file, path, "CHROM", !ascii, list, ctx.host);
  if (header != kTaggedRead) return header;

  int64_t size = 0;
  if (!TakeHeaderValues(list, c, ctx.options.user_logged_in, size)) {
    file.Close();
    ShowFileNotice(ctx.host, Message(msg::kNoSizeEntry, {path}));
    return kChromFailed;
  }
  // Channel 1's rate times every run, and a read into channel 1 brings its own.
  const int timing_rate = channel == 0 ? c.rate_hz : ctx.channels.timing_rate();
  const int64_t run_mm = SamplesToMilliMinutes(size < 0 ? 0 : size, timing_rate);
  c.run_length = static_cast<int32_t>(std::min<int64_t>(run_mm, INT32_MAX));
  c.data_file = FileNamePart(path);

  const int64_t data_start = file.Tell();
  const int64_t bytes_left = file.Size() - data_start;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool text_variant = attempt == 0 ? ascii : !ascii;
    Attempt result = Attempt::kFailed;
    if (SizeFits(size, bytes_left, text_variant) && size > SampleAllocationLimit()) {
      // No run is this long: the count is no want of memory to be fixed.
      file.Close();
      ShowFileNotice(ctx.host, Message(msg::kFileTooLarge, {path}));
      return kChromFailed;
    }
    if (SizeFits(size, bytes_left, text_variant) && file.Seek(data_start)) {
      result = ReadDataAttempt(ctx, file, c, size, text_variant, path, with_components);
    }
    if (result == Attempt::kOutOfMemory) {
      ctx.host.Warn(Message(msg::kOutOfMemory));
      return kChromOutOfMemory;
    }
    if (result == Attempt::kOk) {
      file.Close();
      c.sample_count = static_cast<int32_t>(size);
      return kChromRead;
    }
  }
  file.Close();
  ShowFileNotice(ctx.host, Message(msg::kCantReadData, {path}));
  return kChromFailed;
}

}  // namespace

int ReadChromatogram(ChromatogramContext& ctx, int channel, const std::string& path,
                     Channel* record) {
  Channel& c = channel >= 0 ? ctx.channels[channel] : *record;
  // Read into a scratch record and take it over only when the whole file has
  // been read: a file that fails leaves the channel exactly as it was.
  Channel scratch;
  scratch.index = c.index;
  CopyFileFields(c, scratch);
  bool with_components = false;
  const int result = ReadInto(ctx, channel, path, scratch, with_components);
  if (result != kChromRead) return result;
  TakeReadRun(c, scratch, with_components);
  if (channel >= 0) {
    if (c.ipoints.empty()) {
      if (ctx.hooks.reintegrate) ctx.hooks.reintegrate(channel);
    } else {
      c.integrated_count = c.sample_count;
      if (ctx.hooks.rebuild_loaded_peaks) ctx.hooks.rebuild_loaded_peaks(channel);
    }
  }
  return kChromRead;
}

}  // namespace corv
