/*
 * Turns a channel's peak records into text: the results file, the line added to the results log,
 * and the single cells that the printed table uses. Records become rows in PeakRows, ReportRows
 * filters them and adds undetected components, and FormatCell turns a row and a column number into
 * a cell, with quotes for files and without for the table. Both writers call ComputePercentages
 * before they format a cell, build their whole text in memory and only then open the output. The
 * report settings come through ReportFor, so one channel's settings may serve all. Decimal places
 * are loaded from and saved to the settings file at the end.
 */
#include "postrun/ResultsFile.h"
#include "postrun/ResultsTable.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <tuple>
#include <utility>

#include "core/FileIO.h"
#include "core/IntegrationPoint.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/TaggedFile.h"
#include "core/Text.h"
#include "method/SettingsFile.h"
#include "method/SettingsKeys.h"
#include "platform/Host.h"
#include "quant/Percentages.h"
#include "quant/ResultColumn.h"

namespace corv {

namespace {

// Plain ASCII test: it ignores the locale and accepts a negative char, which std::isdigit does
// not.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Full stops between two digits become the user's separator: numbers, and
// anything number-like inside a text cell, follow the regional form.
void LocalizeDecimals(std::string& cell, const std::string& separator) {
  // An empty separator would delete the full stops and turn 1.25 into 125, so the cell is left as
  // it is.
  if (separator == "." || separator.empty()) return;
  std::string out;
  for (size_t i = 0; i < cell.size(); ++i) {
    // The neighbours are read from the untouched input, so with a comma "1.2.3" becomes "1,2,3",
    // while ".5" and "No. 7" keep their stops.
    const bool between_digits = cell[i] == '.' && i > 0 && i + 1 < cell.size() &&
                                IsDigit(cell[i - 1]) && IsDigit(cell[i + 1]);
    if (between_digits)
      out += separator;
    else
      out += cell[i];
  }
  cell = std::move(out);
}

// A double has at most 17 significant digits; more decimals than this only
// pad with zeros (and a stored precision from a settings file can be anything).
constexpr int kMaxDecimals = 30;

// A negative stored precision means the column's own default: -1 on a column with 3 gives 3, and a
// stored 50 is cut to 30. The column lookup comes first because it also guards the index into the
// decimals array.
int Decimals(const ReportSettings& report, int column) {
  const ResultColumn* info = ResultColumnAt(column);
  if (!info) return 0;
  const int stored = report.decimals[static_cast<size_t>(column)];
  return std::min(stored >= 0 ? stored : info->decimals, kMaxDecimals);
}

// Apex time of a record, or the expected time of a component without one.
double RowTime(const ResultsContext& ctx, const ResultRow& row, const Channel& channel) {
  if (row.record)
    return static_cast<double>(
        IndexToMilliMinutes(row.record->apex, ctx.measure.quant.TimingRate(channel)));
  // A row with neither record nor component has no time of its own and counts as 0.
  if (!row.component) return 0;
  const ComponentEntry& c = *row.component;
  // An expected time of 0 means none was set, so the middle of the window stands in: a window from
  // 2000 to 3000 gives 2500.
  return c.expected != 0 ? c.expected : (c.window_start + c.window_end) / 2;
}

bool InPrintedRange(const ResultsContext& ctx, const ReportSettings& report, double mm) {
  double start = report.print_start;
  double stop = report.print_stop;
  if (report.use_screen_limits) {
    start = ctx.method.overall.display_start;
    stop = ctx.method.overall.display_end;
  }
  // Both ends are inclusive, and a negative start counts as 0: limits of -500 and 10000 accept 0
  // to 10000.
  return mm >= std::max(start, 0.0) && mm <= stop;
}

// Every record with a value, in list order: the unattended form's rows.
std::vector<ResultRow> PeakRows(const Channel& channel) {
  std::vector<ResultRow> rows;
  // The rows point into the channel's record list and component table, so they must not outlive a
  // change to either.
  for (const PeakRecord& r : channel.peak_results)
    if (!IsNoValue(r.quant_area)) rows.push_back({&r, r.component});
  return rows;
}

std::string RunDate(const ResultsContext& ctx, const Channel& c) {
  const std::tm tm = RunStartTime(c);
  char text[64];
  // strftime returns 0 when the date does not fit the buffer, and the date is then empty.
  const size_t n = std::strftime(text, sizeof text, ctx.short_date_format.c_str(), &tm);
  return std::string(text, n);
}

template <typename... Args>
std::string Printf(const char* format, Args... args) {
  char text[256];
  // snprintf returns the length the full text would have had, or a negative number on an error.
  // The clamp turns these into at most 255 characters or an empty string, so the copy stays inside
  // the buffer.
  const int n = std::snprintf(text, sizeof text, format, args...);
  return std::string(text,
                     static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof text) - 1)));
}

// Twenty lines in a fixed order. An empty field still writes its line, because a value can be told
// only by its position; a new field in the middle would shift all that follow.
std::string HeaderLines(const ResultsContext& ctx, const Channel& c) {
  std::string out;
  const auto line = [&out](std::string_view text) {
    out += text;
    out += "\r\n";
  };
  line(c.lab_name.str());
  line(c.client.str());
  line(c.client_id.str());
  line(c.collection_date.str());
  line(c.holding_time.str());
  out += Printf("%02d/%02d/%04d %02d:%02d:%02d\r\n", c.run_month, c.run_day, c.run_year, c.run_hour,
                c.run_minute, c.run_second);
  line(c.method.str());
  line(c.lab_id.str());
  line(c.instrument.str());
  line(c.column.str());
  line(c.carrier.str());
  line(c.temp_file.str());
  line(c.event_file.str());
  line(c.component_file.str());
  // "%4.1f,%4.1f,%8.2f,%6.3f,%6.3f,%d" with a full stop whatever the
  // process's locale: the desktop program runs in the user's, whose decimal
  // comma would make the six numbers unreadable.
  const auto fixed = [](double value, int width, int decimals) {
    std::string text = FormatFixed(value, decimals);
    // Pads on the left as printf does: 2.5 at width 4 becomes " 2.5". A longer number is kept
    // whole, and the max stops a negative pad from becoming a huge size.
    return std::string(static_cast<size_t>(std::max(0, width - static_cast<int>(text.size()))),
                       ' ') +
           text;
  };
  out += fixed(c.peak_sensitivity, 4, 1) + "," + fixed(c.base_sensitivity, 4, 1) + "," +
         fixed(c.area_reject, 8, 2) + "," + fixed(c.standard_weight, 6, 3) + "," +
         fixed(c.sample_weight, 6, 3) + "," + std::to_string(c.tangents) + "\r\n";
  line(ctx.method.current_control_file);
  line(c.data_file.str());
  line(c.sample_name.str());
  line(c.operator_name.str());
  line(c.qc_batch.str());
  return out;
}

std::string CellsLine(const ResultsContext& ctx, const Channel& channel,
                      const ReportSettings& report, const ResultRow& row,
                      const std::vector<int>& columns, char separator_char) {
  std::string line;
  for (size_t i = 0; i < columns.size(); ++i) {
    // The separator is written even beside an empty cell, so later values keep their place.
    if (i > 0) line += separator_char;
    line += ResultCell(ctx, columns[i], row, channel, Decimals(report, columns[i]));
  }
  return line;
}

// Picks either the run-level or the per-peak columns, as the flag says, in the order the user
// chose them. Numbers that name no column are dropped.
std::vector<int> PeakColumnsOf(const FieldList& fields, bool want_run_level) {
  std::vector<int> out;
  for (int32_t f : fields) {
    const ResultColumn* column = ResultColumnAt(f);
    if (column && column->run_level == want_run_level) out.push_back(f);
  }
  return out;
}

// Returns false in every case so that a writer can report and leave in one statement. An error
// number of 0 would read as success, so EIO replaces it.
bool ReportFailure(const ResultsContext& ctx, int error, const std::string& path) {
  ReportWriteError(ctx.host, error != 0 ? error : EIO, path);
  return false;
}

}  // namespace

ResultSettings MethodResultSettings(const OverallSettings& overall) {
  ResultSettings s;
  s.unknown_label = overall.unknown_label.str();
  s.label_scale_x = overall.graph_label_scale_x;
  s.label_scale_y = overall.graph_label_scale_y;
  s.mdl_limit = overall.mdl_limit;
  return s;
}

// The reference points into the method itself. Unless the first channel's report is shared, the
// channel number is used as the index and must be in range.
const ReportSettings& ReportFor(const ResultsContext& ctx, int channel) {
  const int k = ctx.method.overall.print_use_channel_1 ? 0 : channel;
  return ctx.method.reports[static_cast<size_t>(k)];
}

// Peaks come first in list order, then the undetected components in table order. The
// recognized-only and printed-range filters apply to the peaks alone.
std::vector<ResultRow> ReportRows(const ResultsContext& ctx, int channel) {
  const Channel& c = ctx.channels[channel];
  const ReportSettings& report = ReportFor(ctx, channel);
  std::vector<ResultRow> rows;
  for (const ResultRow& row : PeakRows(c)) {
    if (report.recognized_only && !row.component) continue;
    if (report.printed_peaks_only && !InPrintedRange(ctx, report, RowTime(ctx, row, c))) continue;
    rows.push_back(row);
  }
  if (!report.undetected_components) return rows;
  // The record list holds the copies merged from other channels too.
  for (const ComponentEntry& component : c.components) {
    // Searches the full record list, not the filtered rows: a component whose peak was left out by
    // a filter or has no value still counts as detected. The match is by address, so records must
    // point into this channel's own component table.
    const bool detected =
        std::any_of(c.peak_results.begin(), c.peak_results.end(),
                    [&](const PeakRecord& r) { return r.component == &component; });
    if (!detected) rows.push_back({nullptr, &component});
  }
  return rows;
}

void SortRowsForLog(const ResultsContext& ctx, int channel, std::vector<ResultRow>& rows) {
  const Channel& c = ctx.channels[channel];
  // Sorts by three keys in turn: own rows before merged ones, merged ones by source channel, then
  // time. An own peak at 5000 thus precedes a merged one at 1000.
  const auto key = [&](const ResultRow& row) {
    const bool merged = row.record && row.record->merged;
    const int from = merged ? row.record->source_channel : channel;
    return std::tuple(merged ? 1 : 0, from, RowTime(ctx, row, c));
  };
  // A stable sort keeps rows with equal keys in the order ReportRows gave them.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const ResultRow& a, const ResultRow& b) { return key(a) < key(b); });
}

namespace {

// Quoted for the files (texts and the MDL name), plain for the table.
std::string FormatCell(const ResultsContext& ctx, int column, const ResultRow& row,
                       const Channel& channel, int decimals, bool quoted) {
  const ResultColumn* info = ResultColumnAt(column);
  if (!info) return {};
  const MeasureValue value = PeakMeasure(ctx.measure, column, row.record, row.component, channel);
  // Quotes keep a comma inside a text from reading as a cell boundary in the results file. An
  // empty text still yields a pair of quotes, while an empty number yields nothing.
  const auto quote = [quoted](std::string text) { return quoted ? "\"" + text + "\"" : text; };
  std::string cell;
  switch (info->kind) {
    case ColumnKind::Text:
      cell = quote(value.text);
      break;
    case ColumnKind::Integer:
      if (!value.empty) cell = std::to_string(static_cast<long long>(value.number));
      // The cast drops the fraction and does not round: 2.9 becomes 2.
      break;
    case ColumnKind::Real:
      if (value.empty) break;
      // In a column that is not signed, a negative value is no real measurement; the method's MDL
      // name is shown in its place.
      if (!info->is_signed && value.number < 0)
        cell = quote(ctx.method.overall.mdl_limit_name.str());
      else
        cell = FormatFixed(value.number, std::clamp(decimals, 0, kMaxDecimals));
      break;
  }
  LocalizeDecimals(cell, ctx.decimal_separator);
  return cell;
}

}  // namespace

std::string ResultCell(const ResultsContext& ctx, int column, const ResultRow& row,
                       const Channel& channel, int decimals) {
  return FormatCell(ctx, column, row, channel, decimals, true);
}

std::string TableCell(const ResultsContext& ctx, int column, const ResultRow& row,
                      const Channel& channel, int decimals) {
  return FormatCell(ctx, column, row, channel, decimals, false);
}

// For numbers that belong to no column, with the same limits and separator as the cells.
std::string LocalizedNumber(const ResultsContext& ctx, double value, int decimals) {
  std::string text = FormatFixed(value, std::clamp(decimals, 0, kMaxDecimals));
  LocalizeDecimals(text, ctx.decimal_separator);
  return text;
}

int ColumnDecimals(const ReportSettings& report, int column) {
  return Decimals(report, column);
}

bool WriteResultsFile(const ResultsContext& ctx, int channel, const std::string& given_path,
                      ResultsForm form) {
  const std::string path = WithResultsEnding(given_path);
  Channel& c = ctx.channels[channel];
  // Must run before the cells are formatted below, since they are read from the same channel.
  ComputePercentages(ctx.measure.quant, c);

  std::string text = HeaderLines(ctx, c);
  text += "\r\n";
  // An unattended host forces the unattended form, whatever form the caller asked for.
  const bool unattended = form == ResultsForm::Unattended || ctx.host.unattended();
  const ReportSettings& report = ReportFor(ctx, channel);
  // The unattended form is the one programs read (the results database
  // splits its lines at commas), so its numbers keep their full stop; the
  // report form is for people and follows their decimal separator.
  ResultsContext machine = ctx;
  machine.decimal_separator = ".";
  const ResultsContext& cells = unattended ? machine : ctx;
  std::vector<int> columns;
  std::vector<ResultRow> rows;
  if (unattended) {
    text += "<PEAKS>\r\n";
    // Takes the per-peak columns in table order and not the user's selection, so a change of
    // report fields does not move a value. The number of decimals still follows the report
    // settings.
    for (const ResultColumn& col : ResultColumns())
      if (!col.run_level) columns.push_back(col.number);
    rows = PeakRows(c);
  } else {
    // Run-level fields are not filtered out here, so their values repeat on every row.
    columns.assign(report.report_fields.begin(), report.report_fields.end());
    rows = ReportRows(ctx, channel);
  }
  for (const ResultRow& row : rows) {
    text += CellsLine(cells, c, report, row, columns, ',');
    text += "\r\n";
  }

  const std::string native = ToNativePath(path);
  OutputFile file;
  // After a failed open the file's own error is preferred, then errno; ReportFailure supplies EIO
  // when both are 0.
  if (!file.Open(native, OutputFile::Mode::Replace, true))
    return ReportFailure(ctx, file.error() != 0 ? file.error() : errno, path);
  // Commit is reached only when the write succeeded, and either failure is reported with the path.
  if (!file.Write(text) || !file.Commit()) return ReportFailure(ctx, file.error(), path);
  return true;
}

// Adds one tab-separated line per run: data file, date, time, the run-level values, then the peak
// columns of each row in turn. Two run-level columns, three peak columns and four rows make 3 + 2
// + 12 = 17 fields, so the length varies with the rows.
bool AppendResultsLog(const ResultsContext& ctx, int channel, const std::string& path) {
  Channel& c = ctx.channels[channel];
  ComputePercentages(ctx.measure.quant, c);
  const ReportSettings& report = ReportFor(ctx, channel);
  std::vector<ResultRow> rows = ReportRows(ctx, channel);
  SortRowsForLog(ctx, channel, rows);

  std::string line = c.data_file.str();
  line += '\t';
  line += RunDate(ctx, c);
  line += '\t';
  line += Printf("%02d:%02d:%02d", c.run_hour, c.run_minute, c.run_second);
  // Run-level values belong to no peak, so they are asked for with a row that has neither record
  // nor component.
  const ResultRow run_row{};
  for (int column : PeakColumnsOf(report.report_fields, true))
    line += '\t' + ResultCell(ctx, column, run_row, c, Decimals(report, column));
  const std::vector<int> peak_columns = PeakColumnsOf(report.report_fields, false);
  for (const ResultRow& row : rows)
    for (int column : peak_columns)
      line += '\t' + ResultCell(ctx, column, row, c, Decimals(report, column));
  line += '\n';

  OutputFile file;
  if (!file.Open(ToNativePath(path), OutputFile::Mode::Append, true))
    return ReportFailure(ctx, file.error() != 0 ? file.error() : errno, path);
  if (!file.Write(line) || !file.Commit()) return ReportFailure(ctx, file.error(), path);
  return true;
}

std::string WithEnding(std::string_view name, std::string_view ending) {
  // Only a dot in the fourth place from the end marks an extension: "RUN.DAT" with "RES" gives
  // "RUN.RES", but "RUN.A" gives "RUN.A.RES".
  const bool has_extension = name.size() >= 4 && name[name.size() - 4] == '.';
  return has_extension ? ReplaceExtension3(name, ending)
                       : std::string(name) + "." + std::string(ending);
}

std::string WithResultsEnding(const std::string& path) {
  // The case is ignored and the path kept as typed, so "run.res" does not change.
  if (path.size() >= 3 && EqualsNoCase(std::string_view(path).substr(path.size() - 3), "RES"))
    return path;
  return WithEnding(path, "RES");
}

std::string ResultsFileName(const ResultsContext& ctx, int channel) {
  const Channel& c = ctx.channels[channel];
  // With a fixed name each run of the channel yields the same path, and WriteResultsFile replaces
  // the earlier file.
  const std::string name = c.postrun_use_fixed_results_name ? c.results_fixed_filename.str()
                                                            : WithEnding(c.data_file.str(), "RES");
  return JoinPath(ctx.method.overall.data_file_path.str(), name);
}

void LoadReportPrecision(std::array<ReportSettings, kChannelCount>& reports,
                         const SettingsFile* settings) {
  for (size_t k = 0; k < reports.size(); ++k) {
    for (const ResultColumn& column : ResultColumns()) {
      int decimals = column.decimals;
      // Only Real columns have a stored precision; the others, and every column when there is no
      // settings file, take the column's default. Keys count reports from 1, the array from 0.
      if (settings && column.kind == ColumnKind::Real) {
        const int stored =
            settings->ReadInt(settings::kPrecisionSection,
                              settings::PrecisionKey(column.header, static_cast<int>(k) + 1),
                              settings::kPrecisionDefault);
        if (stored >= 0) decimals = stored;
      }
      reports[k].decimals[static_cast<size_t>(column.number)] = decimals;
    }
  }
}

void SaveReportPrecision(const ReportSettings& report, int report_index, SettingsFile& settings) {
  for (const ResultColumn& column : ResultColumns()) {
    if (column.kind != ColumnKind::Real) continue;
    const std::string key = settings::PrecisionKey(column.header, report_index + 1);
    const int stored =
        settings.ReadInt(settings::kPrecisionSection, key, settings::kPrecisionDefault);
    const int now = report.decimals[static_cast<size_t>(column.number)];
    // Writes only real changes. With a default of 3 and nothing stored, 3 is not written; with 2
    // stored, going back to 3 is written, or the old 2 would return at the next load. A negative
    // value means unset and is skipped.
    if (now < 0 || now == (stored >= 0 ? stored : column.decimals)) continue;
    settings.WriteString(settings::kPrecisionSection, key, std::to_string(now));
  }
}

}  // namespace corv
