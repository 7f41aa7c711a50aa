#pragma once
// The results file (.RES, one per run) and the results log (one line per
// run): plain UTF-8 texts for spreadsheets and laboratory systems, whose
// columns are the results columns chosen by the channel's report settings.

#include <array>
#include <string>
#include <vector>

#include "core/Channel.h"
#include "method/ControlFile.h"
#include "quant/PeakMeasure.h"

namespace corv {

class Host;
class SettingsFile;

// What the writers need beyond the channel: the method (report settings,
// overall settings, current control file), the measure context over the same
// channels, the host for errors and the unattended mode, and the user's
// regional number and date forms.
struct ResultsContext {
  ChannelTable& channels;
  const ControlFile& method;
  Host& host;
  MeasureContext measure;
  std::string decimal_separator = ".";         // the user's, possibly more than one byte
  std::string short_date_format = "%m/%d/%Y";  // strftime form
};

// The results columns' method-wide settings (unknown label, label scales,
// MDL limit).
ResultSettings MethodResultSettings(const OverallSettings& overall);

// One row of a results table: a peak record with its component, or a
// component of the table that no record names.
struct ResultRow {
  const PeakRecord* record = nullptr;
  const ComponentEntry* component = nullptr;
};

// The report settings that govern `channel` (channel 1's for every channel
// when the method says so).
const ReportSettings& ReportFor(const ResultsContext& ctx, int channel);

// The rows the channel's report settings choose, in list order: records
// whose quant_area is a value, less unidentified ones with "recognized only"
// and those outside the printed time range with "printed peaks only"; then,
// with "undetected components", the components no record names.
std::vector<ResultRow> ReportRows(const ResultsContext& ctx, int channel);

// Rows of this channel first, then merged rows by their channel number, each
// group by retention time (apex, or a component's expected time).
void SortRowsForLog(const ResultsContext& ctx, int channel, std::vector<ResultRow>& rows);

// One cell as the results file and log write it: texts in double quotes,
// integers as "%d", reals with `decimals`, a negative value of a real column
// that is not signed as the quoted MDL name; then every full stop between two
// digits becomes `decimal_separator`. An empty value gives an empty cell
// (quotes only for a text column).
std::string ResultCell(const ResultsContext& ctx, int column, const ResultRow& row,
                       const Channel& channel, int decimals);

// Which rows and columns a results file holds: the channel's report
// settings, or every valued peak with every peak column (the form written
// while the program runs unattended).
enum class ResultsForm { AsHost, Unattended };

// Writes the channel's results file. The path's last three characters become
// "RES" unless they already are (in any case). The percentages are computed
// again first. AsHost writes the unattended form while the host is
// unattended; Unattended writes it whatever the host says. The unattended
// form, which the results database reads, writes its numbers with a full
// stop whatever the user's decimal separator; the report form uses it.
// False after the system error was shown with the path.
bool WriteResultsFile(const ResultsContext& ctx, int channel, const std::string& path,
                      ResultsForm form = ResultsForm::AsHost);

// Appends the channel's one line to the results log at `path` (created when
// missing). False after the system error was shown with the path.
bool AppendResultsLog(const ResultsContext& ctx, int channel, const std::string& path);

// `name` with the three-letter `ending` for its extension: the last three
// characters replaced when the name has a full stop four from its end,
// otherwise "." and the ending appended (a data file named without an
// extension must not lose part of its name).
std::string WithEnding(std::string_view name, std::string_view ending);

// `path` as the results file is written: "RES" for its last three
// characters unless they already are (in any case).
std::string WithResultsEnding(const std::string& path);

// The fixed results name when the channel uses one, else the data file with
// "RES" for its extension; joined to the data directory.
std::string ResultsFileName(const ResultsContext& ctx, int channel);

// Start-up: each channel's decimals from the columns' built-in ones, then
// the settings file's [Precision] keys over them (-1 or missing keeps them).
void LoadReportPrecision(std::array<ReportSettings, kChannelCount>& reports,
                         const SettingsFile* settings);

// Writes back the decimals of report settings `report_index` (0..5) whose
// real columns differ from what the [Precision] keys (or the built-in
// decimals) give, so that the next start-up reads them as they are now.
void SaveReportPrecision(const ReportSettings& report, int report_index, SettingsFile& settings);

}  // namespace corv
