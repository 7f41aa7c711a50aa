/*
 * Saves a channel's run as a chromatogram file in the binary or the text variant. Each file is
 * built in the order the reader expects: tagged header, samples, integration point lines, then an
 * optional component section. One output object carries the file through these steps and is
 * committed only after they have all succeeded. The thumbnail and the read-only flag come after
 * the commit, since both concern the finished file.
 */
#include <cstdio>
#include <ctime>

#include "core/ChromatogramFile.h"
#include "core/FileIO.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/TaggedFile.h"
#include "core/TextEscapes.h"
#include "platform/Host.h"

namespace corv {

namespace {

constexpr size_t kFlushBytes = 1 << 16;

// The 64 bytes hold the widest result of the formats used here: three 11-character integers and
// two separators take 35.
std::string Printf3(const char* format, int a, int b, int c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

bool OpenTarget(ChromatogramContext& ctx, const std::string& path, bool text_variant,
                bool fallback_to_program_dir, OutputFile& out, std::string& written_path) {
  const char* mode = text_variant ? "wt" : "wb";
  written_path = path;
  if (out.Open(path, mode)) return true;
  // Kept from the first attempt, so that the report pairs the requested path with its own error
  // even when the fallback folder was tried as well.
  const int error = out.error();
  if (fallback_to_program_dir && !ctx.options.program_dir.empty()) {
    written_path = JoinPath(ctx.options.program_dir, FileNamePart(path));
    if (out.Open(written_path, mode)) return true;
  }
  ReportWriteError(ctx.host, error, path);
  return false;
}

// The reader looks values up by these key texts and refuses a file without SIZE, so a renamed key
// no longer loads. Line breaks in CONDITIONS are encoded here and decoded again on loading.
bool WriteHeader(TaggedWriter& w, const Channel& c) {
  std::string rate = std::to_string(c.rate_hz) + "Hz";
  const std::pair<const char*, std::string> keys[] = {
      {"LAB NAME", c.lab_name.str()},
      {"CLIENT", c.client.str()},
      {"CLIENT ID", c.client_id.str()},
      {"COLLECTION DATE", c.collection_date.str()},
      {"HOLDING TIME", c.holding_time.str()},
      {"METHOD", c.method.str()},
      {"LAB ID", c.lab_id.str()},
      {"DESCRIPTION", c.instrument.str()},
      {"COLUMN", c.column.str()},
      {"CARRIER", c.carrier.str()},
      {"TEMPERATURE", c.temp_file.str()},
      {"EVENTS", c.event_file.str()},
      {"COMPONENTS", c.component_file.str()},
      {"SAMPLE", c.sample_name.str()},
      {"OPERATOR", c.operator_name.str()},
      {"QC BATCH", c.qc_batch.str()},
      {"CONDITIONS", EncodeLineBreaks(c.conditions.str())},
      {"DATE", Printf3("%2d-%2d-%4d", c.run_month, c.run_day, c.run_year)},
      {"TIME", Printf3("%2d:%2d:%2d", c.run_hour, c.run_minute, c.run_second)},
      {"RATE", rate},
      {"SIZE", std::to_string(c.sample_count)},
      {"SAMP WEIGHT", FormatFixed(c.sample_weight)},
      {"STD WEIGHT", FormatFixed(c.standard_weight)},
      {"CONTROL FILENAME", c.control_file.str()},
  };
  if (!w.WriteType("CHROM")) return false;
  for (const auto& [key, value] : keys)
    if (!w.WriteValue(key, value)) return false;
  return true;
}

// The date and time text of each sample's clock time, recomputed only when
// the whole second changes.
class SampleClock {
 public:
  SampleClock(const Channel& c, const ChannelTable& channels, std::string date_format)
      : channels_(channels), date_format_(std::move(date_format)) {
    std::tm tm = RunStartTime(c);
    start_ = std::mktime(&tm);
  }

  // Milli-minutes become whole seconds by truncation: 1500 gives 1500 * 60 / 1000 = 90 seconds
  // after the start. The returned reference is to a member that a later call may overwrite, so it
  // must be used at once.
  const std::string& TextAt(int64_t index) {
    const int64_t seconds = channels_.SamplesToMm(index) * 60 / 1000;
    if (seconds == last_seconds_) return text_;
    last_seconds_ = seconds;
    const std::time_t t = start_ + static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char date[64];
    // On a zero return the buffer contents are unspecified, so the date is made empty; the comma
    // and the time still follow.
    if (std::strftime(date, sizeof date, date_format_.c_str(), &tm) == 0) date[0] = '\0';
    char time[32];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    text_ = std::string(date) + "," + time;
    return text_;
  }

 private:
  const ChannelTable& channels_;
  std::string date_format_;
  std::time_t start_ = 0;
  // No index from 0 up gives -1, so the first call always builds the text.
  int64_t last_seconds_ = -1;
  std::string text_;
};

bool WriteSamplesText(ChromatogramContext& ctx, const Channel& c, OutputFile& out) {
  const std::vector<int32_t> baselines =
      ctx.hooks.baselines ? ctx.hooks.baselines(c) : std::vector<int32_t>{};
  const bool grouping = ctx.options.ascii_save_grouping && ctx.options.ascii_save_group_size > 1;
  const int64_t group = grouping ? ctx.options.ascii_save_group_size : 1;
  SampleClock clock(c, ctx.channels, ctx.options.short_date_format);
  std::string buf;
  buf.reserve(kFlushBytes + 256);
  int64_t sum_s = 0, sum_b = 0;
  // Bounded by both the recorded count and the buffer, so a count larger than the buffer cannot
  // read past its end.
  const int64_t count = std::min<int64_t>(c.sample_count, static_cast<int64_t>(c.samples.size()));
  for (int64_t i = 0; i < count; ++i) {
    sum_s += c.samples[static_cast<size_t>(i)];
    // A sample without a baseline adds 0, which keeps the second column present when the hook is
    // empty or returns a short list.
    sum_b += static_cast<size_t>(i) < baselines.size() ? baselines[static_cast<size_t>(i)] : 0;
    // Each full group gives one line with its averages: samples 10, 20 and 31 in a group of 3 give
    // 61 / 3 = 20. The timestamp is that of the group's last sample, and a last group that is not
    // full gives no line.
    if ((i + 1) % group != 0) continue;
    AppendInt(buf, sum_s / group);  // integer division truncates toward zero
    buf += ',';
    AppendInt(buf, sum_b / group);
    sum_s = sum_b = 0;
    if (ctx.options.ascii_save_timestamp) {
      buf += ',';
      buf += clock.TextAt(i);
    }
    buf += "\r\n";
    if (buf.size() >= kFlushBytes) {
      if (!out.Write(buf)) return false;
      buf.clear();
    }
  }
  return out.Write(buf);
}

bool WriteSamplesBinary(const Channel& c, OutputFile& out) {
  // The count is raised to 0 before the cast, because a negative one would turn into a huge
  // unsigned value and select the whole buffer.
  const size_t count = std::min(static_cast<size_t>(std::max(c.sample_count, 0)), c.samples.size());
  return out.WriteRaw(c.samples.data(), count * sizeof(Sample));
}

// The field order is the one ApplyPointLine scans. It requires the first eight fields, takes the
// last two if present and ignores what follows, so a new field can only go at the end.
bool WritePointLines(const Channel& c, OutputFile& out) {
  std::string line;
  for (const auto& [index, p] : c.ipoints) {
    line = "IPOINT=";
    AppendInt(line, p.type), line += ',';
    AppendInt(line, p.index), line += ',';
    AppendInt(line, p.value), line += ',';
    AppendInt(line, p.baseline), line += ',';
    AppendInt(line, p.apex), line += ',';
    AppendFixed(line, p.area), line += ',';
    AppendFixed(line, p.parent_share), line += ',';
    AppendInt(line, p.manual), line += ',';
    AppendInt(line, p.centroid), line += ',';
    AppendInt(line, p.share_centroid);
    line += "\r\n";
    if (!out.Write(line)) return false;
  }
  return true;
}

// Writes one file in one variant; `append_components` adds the component
// section to it before it is put in place.
bool WriteOneFile(ChromatogramContext& ctx, const Channel& c, const std::string& path,
                  bool text_variant, bool fallback, bool make_read_only, bool append_components,
                  std::string* written = nullptr) {
  OutputFile out;
  std::string written_path;
  if (!OpenTarget(ctx, path, text_variant, fallback, out, written_path)) return false;
  TaggedWriter w(out, written_path, !text_variant, ctx.host);
  if (!WriteHeader(w, c)) return false;  // the writer has reported the error
  bool ok = text_variant ? WriteSamplesText(ctx, c, out) : WriteSamplesBinary(c, out);
  ok = ok && WritePointLines(c, out);
  if (ok && append_components && ctx.hooks.write_components) {
    // Component sections are text in both variants, so a binary file changes mode here, after its
    // last raw sample.
    out.set_text_mode(true);
    ok = ctx.hooks.write_components(out, c);
  }
  if (!ok || !out.Commit()) {
    ReportWriteError(ctx.host, out.error(), written_path);
    return false;
  }
  if (ctx.options.save_thumbnails && ctx.hooks.write_thumbnail)
    ctx.hooks.write_thumbnail(c, ReplaceExtension3(written_path, "THU"));
  if (make_read_only) SetReadOnly(written_path);
  if (written != nullptr) *written = written_path;
  return true;
}

}  // namespace

// The second file's name comes from the requested path, not from where the first one went, so each
// file tries the fallback by itself. Only the first carries components and sets `written_path`. If
// the second fails the result is 0, although the first file stays in place.
int WriteChromatogram(ChromatogramContext& ctx, int channel, const std::string& path,
                      bool fallback_to_program_dir, bool make_read_only,
                      std::string* written_path) {
  const Channel& c = ctx.channels[channel];
  const bool ascii = ctx.options.ascii;
  const bool with_components = ctx.options.save_calibration_with_data;
  if (!WriteOneFile(ctx, c, path, ascii, fallback_to_program_dir, make_read_only, with_components,
                    written_path))
    return 0;
  if (ctx.options.save_both_formats) {
    const std::string other = ReplaceExtension3(path, ascii ? "CHR" : "ASC");
    if (!WriteOneFile(ctx, c, other, !ascii, fallback_to_program_dir, make_read_only, false))
      return 0;
  }
  return 1;
}

std::string DefaultChromatogramName(Channel& channel, bool ascii) {
  std::string name = channel.data_file.str();
  // The first dot counts, not the last: "run.1.CHR" becomes "run.ASC" for text. A name without a
  // dot is returned unchanged.
  const size_t dot = name.find('.');
  if (dot != std::string::npos) {
    name.resize(dot + 1);
    name += ascii ? "ASC" : "CHR";
    channel.data_file = name;
  }
  return channel.data_file.str();
}

}  // namespace corv
