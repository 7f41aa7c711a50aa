/*
 * Turns integration points and peak records into JSON objects and CSV lines. Each record type has
 * one visit function that calls a visitor with a name and a value per field; the public functions
 * differ only in the visitor they pass. A field added to a visit function therefore shows up in
 * the JSON, the CSV header and the CSV row together, in the same place.
 */
#include "app/cli/RecordJson.h"

#include "core/NumberText.h"

namespace corv::cli {

namespace {

// The fields of each record in one place, so JSON and CSV agree.
template <typename Record, typename Visit>
void VisitPoint(const Record& p, Visit visit) {
  // The order of these calls is the CSV column order, so moving one changes the layout for whoever
  // reads the columns by position.
  visit("type", p.type);
  visit("index", p.index);
  visit("value", p.value);
  visit("baseline", p.baseline);
  visit("apex", p.apex);
  visit("area", p.area);
  visit("parent_share", p.parent_share);
  visit("manual", p.manual);
  visit("centroid", p.centroid);
  visit("share_centroid", p.share_centroid);
  visit("inserted", p.inserted);
}

template <typename Visit>
void VisitPeak(const PeakRecord& r, Visit visit) {
  visit("raw_area", r.raw_area);
  visit("area", r.area);
  visit("quant_area", r.quant_area);
  visit("area_percent", r.area_percent);
  visit("apex", r.apex);
  visit("height", r.height);
  visit("start", r.start);
  visit("end", r.end);
  visit("half_left", r.half_left);
  visit("half_right", r.half_right);
  visit("tenth_left", r.tenth_left);
  visit("tenth_right", r.tenth_right);
  visit("twentieth_left", r.twentieth_left);
  visit("twentieth_right", r.twentieth_right);
  visit("centroid", r.centroid);
  visit("measure", r.measure);
  visit("norm_percent", r.norm_percent);
  visit("amount", r.amount);
  visit("manual", r.manual);
  visit("spike_subtracted", r.spike_subtracted);
  visit("merged", r.merged);
  visit("source_channel", r.source_channel);
}

// The two overloads let the field's own type choose the format: integers are written whole,
// doubles in fixed notation.
void AppendCell(std::string& row, int32_t v) {
  AppendInt(row, v);
}
void AppendCell(std::string& row, double v) {
  AppendFixed(row, v);
}

// Collects field names joined by commas and ignores the values. It takes a function that runs the
// visit, so one body serves both record types.
template <typename F>
std::string Header(F visit_fields) {
  std::string h;
  visit_fields([&](const char* name, auto) {
    if (!h.empty()) h += ',';
    h += name;
  });
  return h;
}

}  // namespace

nlohmann::ordered_json PointJson(const IntegrationPoint& p) {
  nlohmann::ordered_json j;
  // The visitor takes each value as auto, so an integer field stays an integer in the JSON and is
  // not turned into a double.
  VisitPoint(p, [&](const char* name, auto v) { j[name] = v; });
  return j;
}

nlohmann::ordered_json PeakJson(const PeakRecord& r) {
  nlohmann::ordered_json j;
  VisitPeak(r, [&](const char* name, auto v) { j[name] = v; });
  return j;
}

std::string PointCsvHeader() {
  // The default-built record is there only so that the visit can run; none of its values reach the
  // header.
  return Header([](auto f) { VisitPoint(IntegrationPoint{}, f); });
}

std::string PointCsvRow(const IntegrationPoint& p) {
  std::string row;
  VisitPoint(p, [&](const char*, auto v) {
    // A comma goes before each cell but the first, told by the row still being empty. The row has
    // no line end, which the caller adds.
    if (!row.empty()) row += ',';
    AppendCell(row, v);
  });
  return row;
}

std::string PeakCsvHeader() {
  return Header([](auto f) { VisitPeak(PeakRecord{}, f); });
}

std::string PeakCsvRow(const PeakRecord& r) {
  std::string row;
  // Runs the same visit as PeakCsvHeader, so cells and column names line up.
  VisitPeak(r, [&](const char*, auto v) {
    if (!row.empty()) row += ',';
    AppendCell(row, v);
  });
  return row;
}

}  // namespace corv::cli
