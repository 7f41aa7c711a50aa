// curve: load a calibration file on its own and print its levels, the
// curve fitted to them and the calibration statistics.

#include <nlohmann/json.hpp>
#include <ostream>

#include "app/cli/CliCommand.h"
#include "app/cli/CliSession.h"
#include "app/cli/RecordJson.h"
#include "core/NumberText.h"
#include "quant/CalibrationContext.h"
#include "quant/CalibrationFile.h"
#include "quant/CalibrationLevels.h"
#include "quant/CurveFitMethods.h"

namespace corv::cli {

namespace {

// One printed line per calibration level, shared by the text and JSON output. The level is held by
// reference, so rows must not outlive the calibration they were built from.
struct LevelRow {
  int number;  // 1..7
  const CalibrationLevel& level;
  uint32_t weight;
  double averaged;
  double cf;  // averaged response / amount, 0 at amount 0
  bool used;
};

// Returns a row for every level slot, used or not. The used ones are the leading slots: with
// UsedLevels at 3, numbers 1 to 3 are marked used and the rest are not.
std::vector<LevelRow> LevelRows(const ComponentCalibration& cal) {
  const int used = UsedLevels(cal);
  std::vector<LevelRow> rows;
  for (int i = 0; i < kCalibrationLevels; ++i) {
    const CalibrationLevel& l = cal.levels[static_cast<size_t>(i)];
    const double averaged = AveragedResponse(cal, i);
    // An averaged response of 500 at amount 2 gives a cf of 250. An amount of 0 gives 0, which
    // avoids a division that would print as infinity or not-a-number.
    rows.push_back({i + 1, l, cal.level_weight[static_cast<size_t>(i)], averaged,
                    l.amount != 0 ? averaged / l.amount : 0, i < used});
  }
  return rows;
}

std::string MethodName(int32_t code) {
  std::string text(FitMethodText(code));
  // Removes every ampersand from the method's text, so "&Name" would print as "Name".
  std::erase(text, '&');
  return text;
}

std::string F(double v, int decimals = 6) {
  return FormatFixed(v, decimals);
}

// Prints three sections, each opened by a line starting with "#", after a short heading. Levels
// and curve are comma-separated under a column line, while the statistics are "name: value" lines.
// Numbers are rounded here, unlike in the JSON form.
void PrintText(const std::string& path, const ComponentCalibration& cal, const CalibrationStats& s,
               std::ostream& out) {
  out << "calibration: " << path << "\n"
      << "fit method: " << cal.fit_method << " (" << MethodName(cal.fit_method) << ")\n"
      << "history use: " << cal.history_use << "; descending: " << cal.descending
      << "; log/log: " << cal.loglog << "; calibrated: " << cal.calib_time << "\n"
      << "# levels\nlevel,used,amount,response,previous1,previous2,weight,averaged,cf\n";
  for (const LevelRow& r : LevelRows(cal)) {
    // Amounts get nine decimals where the other values get the default six, so small amounts keep
    // more of their digits.
    out << r.number << "," << (r.used ? 1 : 0) << "," << F(r.level.amount, 9) << ","
        << F(r.level.response) << "," << F(r.level.previous1) << "," << F(r.level.previous2) << ","
        << r.weight << "," << F(r.averaged) << "," << F(r.cf) << "\n";
  }
  out << "# curve\nresponse,amount\n";
  // On the curve x is the response and y the amount, the order the column line above gives.
  for (const CurvePoint& p : cal.curve) out << F(p.x) << "," << F(p.y) << "\n";
  out << "# statistics\n"
      << "formula: " << s.formula << "\n"
      << "coefficients: " << F(s.a) << " " << F(s.b) << " " << F(s.c) << "\n"
      << "average slope: " << F(s.average_slope, 2) << "\n"
      << "y intercept: " << F(s.y_intercept, 2) << "\n"
      << "linearity: " << F(s.linearity, 2) << "\n"
      << "levels: " << s.levels << "\n"
      << "sd/rsd of cf: " << F(s.cf_sd, 1) << "/" << F(s.cf_rsd, 1) << "\n"
      << "r2: " << F(s.r2, 4) << "\n"
      << "qc entries: " << cal.qc_history.size() << "\n";
}

// Builds the same report as PrintText with unrounded numbers, and adds the linear flag of the fit
// and the full QC entries where the text gives only their count.
nlohmann::ordered_json Json(const std::string& path, const ComponentCalibration& cal,
                            const CalibrationStats& s) {
  nlohmann::ordered_json levels = nlohmann::ordered_json::array();
  for (const LevelRow& r : LevelRows(cal)) {
    // The library reads a list of pairs that each start with a string as an object, so every push
    // adds one object to the array.
    levels.push_back({{"level", r.number},
                      {"used", r.used},
                      {"amount", r.level.amount},
                      {"response", r.level.response},
                      {"previous1", r.level.previous1},
                      {"previous2", r.level.previous2},
                      {"weight", r.weight},
                      {"averaged_response", r.averaged},
                      {"cf", r.cf}});
  }
  nlohmann::ordered_json curve = nlohmann::ordered_json::array();
  for (const CurvePoint& p : cal.curve) curve.push_back({{"response", p.x}, {"amount", p.y}});
  nlohmann::ordered_json qc = nlohmann::ordered_json::array();
  for (const QcEntry& e : cal.qc_history) {
    // Text fields are turned into plain strings with str(), and the retention goes out under a
    // name that carries its unit.
    qc.push_back({{"area", e.area},
                  {"amount", e.amount},
                  {"level", e.level},
                  {"type", e.type},
                  {"order", e.order},
                  {"time", e.time},
                  {"retention_mm", e.retention},
                  {"comment", e.comment.str()},
                  {"batch", e.batch.str()}});
  }
  // The ordered JSON type keeps keys in the order written here, so the output order is set by this
  // list. The level count appears twice, at the top and under statistics, both from the same
  // field.
  return {{"calibration_file", path},
          {"fit_method", cal.fit_method},
          {"fit_method_text", MethodName(cal.fit_method)},
          {"history_use", cal.history_use},
          {"descending", cal.descending},
          {"loglog", cal.loglog},
          {"calib_time", cal.calib_time},
          {"used_levels", s.levels},
          {"levels", levels},
          {"curve", curve},
          {"statistics",
           {{"formula", s.formula},
            {"a", s.a},
            {"b", s.b},
            {"c", s.c},
            {"linear", cal.fit.linear},
            {"average_slope", s.average_slope},
            {"y_intercept", s.y_intercept},
            {"linearity", s.linearity},
            {"levels", s.levels},
            {"cf_sd", s.cf_sd},
            {"cf_rsd", s.cf_rsd},
            {"r2", s.r2}}},
          {"qc_history", qc}};
}

}  // namespace

// Returns 0 after printing and 1 when the file cannot be read. A wrong number of arguments throws
// before a session is built.
int RunCurve(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 1) throw UsageError{"expected one calibration file"};
  CliSession session(err, args.settings_file);
  // The quant part is left empty because the file is loaded on its own, with no channel table
  // behind it. The context borrows the session's host and settings, so the session must outlive
  // it.
  const CalibrationContext ctx{
      .quant = {}, .host = session.host(), .settings = &session.settings()};
  const std::string& path = args.positional[0];
  // A bare component that serves only to carry the file name in and the calibration out.
  ComponentEntry component;
  component.calibration_file = path;
  if (!ReadCalibrationFile(ctx, component, nullptr, "")) {
    // A reason the host has already shown is not repeated. This line speaks only when the host
    // holds no message, so a failure is never silent.
    if (session.host().Messages().empty()) err << "cannot read " << path << "\n";
    return 1;
  }
  // Refers into the component above, which therefore has to stay alive until the printing is done.
  const ComponentCalibration& cal = component.calibration;
  const CalibrationStats stats = ComponentStatistics(ctx, component);
  if (args.json)
    out << JsonText(Json(path, cal, stats)) << "\n";
  else
    PrintText(path, cal, stats, out);
  return 0;
}

}  // namespace corv::cli
