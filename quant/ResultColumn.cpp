/*
 * Holds the result columns as one compile-time table and answers lookups by number or header text,
 * and also picks the heading to display. A column's number doubles as its index, which a static
 * assertion enforces, so a numeric lookup is just a range check and an array access. A text lookup
 * first tests whether the name is a number; if so it goes through the numeric lookup, otherwise it
 * scans the headers in table order. Column pointers and references given out refer to this
 * constant table, so they stay valid for the whole run and callers must not free them.
 */
#include "quant/ResultColumn.h"

#include <cstdint>

#include "core/NumberText.h"
#include "core/Text.h"

namespace corv {

namespace {

using enum ColumnKind;

// number, header, width, kind, decimals, signed, run-level, reporting rule, basis
constexpr std::array<ResultColumn, kResultColumnCount> kColumns = {{
    {0, "Component", 18, Text, 0, false, false, false, ColumnBasis::Component},
    {1, "Number", 3, Integer, 0, false, false, false, ColumnBasis::Component},
    {2, "Retention", 8, Real, 3, false, false, false, ColumnBasis::Record},
    {3, "Height", 10, Real, 3, false, false, false, ColumnBasis::Record},
    {4, "Area", 12, Real, 4, false, false, false, ColumnBasis::Record},
    {5, "Area %", 6, Real, 4, false, false, false, ColumnBasis::Record},
    {6, "External", 10, Real, 4, false, false, true, ColumnBasis::Record},
    {7, "Norm area %", 6, Real, 4, false, false, false, ColumnBasis::Record},
    {8, "Internal", 12, Real, 4, false, false, true, ColumnBasis::Record},
    {9, "Units", 6, Text, 0, false, false, false, ColumnBasis::Component},
    {10, "Internal w/o", 12, Real, 4, false, false, true, ColumnBasis::Record},
    {11, "Area(uVs)", 12, Real, 0, false, false, false, ColumnBasis::Record},
    {12, "Type", 1, Text, 0, false, false, false, ColumnBasis::Record},
    {13, "Shift", 6, Real, 2, true, false, false, ColumnBasis::Record},
    {14, "RSD", 6, Real, 2, false, false, false, ColumnBasis::Component},
    {15, "Total Plates", 8, Real, 0, false, false, false, ColumnBasis::Record},
    {16, "Cap factor", 6, Real, 2, true, false, false, ColumnBasis::Record},
    {17, "Asym 5%", 6, Real, 2, false, false, false, ColumnBasis::Record},
    {18, "Asym 10%", 6, Real, 2, false, false, false, ColumnBasis::Record},
    {19, "Width", 6, Real, 1, false, false, false, ColumnBasis::Record},
    {20, "Width 50%", 6, Real, 1, false, false, false, ColumnBasis::Record},
    {21, "Temperature", 4, Real, 0, false, false, false, ColumnBasis::Record},
    {22, "Resolution", 4, Real, 3, false, false, false, ColumnBasis::Record},
    {23, "Lab name", 12, Text, 0, false, true, false, ColumnBasis::Run},
    {24, "Client", 12, Text, 0, false, true, false, ColumnBasis::Run},
    {25, "Client ID", 8, Text, 0, false, true, false, ColumnBasis::Run},
    {26, "Collection date", 10, Text, 0, false, true, false, ColumnBasis::Run},
    {27, "Holding time", 10, Text, 0, false, true, false, ColumnBasis::Run},
    {28, "Analysis date", 10, Text, 0, false, true, false, ColumnBasis::Run},
    {29, "Method", 12, Text, 0, false, true, false, ColumnBasis::Run},
    {30, "Lab ID", 8, Text, 0, false, true, false, ColumnBasis::Run},
    {31, "Description", 16, Text, 0, false, true, false, ColumnBasis::Run},
    {32, "Column", 12, Text, 0, false, true, false, ColumnBasis::Run},
    {33, "Carrier", 8, Text, 0, false, true, false, ColumnBasis::Run},
    {34, "Temperature program", 12, Text, 0, false, true, false, ColumnBasis::Run},
    {35, "Events", 12, Text, 0, false, true, false, ColumnBasis::Run},
    {36, "Components", 12, Text, 0, false, true, false, ColumnBasis::Run},
    {37, "Control file", 12, Text, 0, false, true, false, ColumnBasis::Run},
    {38, "Data file", 12, Text, 0, false, true, false, ColumnBasis::Run},
    {39, "Sample", 12, Text, 0, false, true, false, ColumnBasis::Run},
    {40, "Operator", 12, Text, 0, false, true, false, ColumnBasis::Run},
    {41, "Comments", 20, Text, 0, false, true, false, ColumnBasis::Run},
    {42, "QC batch", 8, Text, 0, false, true, false, ColumnBasis::Run},
    {43, "Alarm", 12, Text, 0, false, false, false, ColumnBasis::Record},
    {44, "High value", 6, Real, 2, false, false, false, ColumnBasis::Record},
    {45, "Trailing 5%", 6, Real, 2, false, false, false, ColumnBasis::Record},
    {46, "Trailing 10%", 6, Real, 2, false, false, false, ColumnBasis::Record},
    {47, "Calc1", 12, Real, 4, false, false, false, ColumnBasis::Component},
    {48, "Calc2", 12, Real, 4, false, false, false, ColumnBasis::Component},
    {49, "Calc3", 12, Real, 4, false, false, false, ColumnBasis::Component},
    {50, "Calc4", 12, Real, 4, false, false, false, ColumnBasis::Component},
    {51, "Calc5", 12, Real, 4, false, false, false, ColumnBasis::Component},
    {52, "Calc6", 12, Real, 4, false, false, false, ColumnBasis::Component},
    {53, "Calc7", 12, Real, 4, false, false, false, ColumnBasis::Component},
    {54, "Calc8", 12, Real, 4, false, false, false, ColumnBasis::Component},
    {55, "Centroid", 8, Real, 3, false, false, false, ColumnBasis::Record},
    {56, "Channel", 1, Integer, 0, false, false, false, ColumnBasis::Component},
    {57, "Matching signature", 12, Text, 0, false, true, false, ColumnBasis::Run},
    {58, "Matching score", 8, Real, 3, false, true, false, ColumnBasis::Run},
    {59, "TextCalc1", 12, Text, 0, false, false, false, ColumnBasis::Component},
    {60, "TextCalc2", 12, Text, 0, false, false, false, ColumnBasis::Component},
    {61, "Datalogger", 8, Real, 3, true, false, false, ColumnBasis::Run},
    {62, "Millivolts", 8, Real, 3, true, false, false, ColumnBasis::Run},
    {63, "DataloggerHiRange", 3, Integer, 0, false, false, false, ColumnBasis::Run},
}};

// Compares each row's number with its position at compile time. ResultColumnAt relies on the
// match: with two rows swapped, asking for 4 would silently return another column.
constexpr bool NumberedInOrder() {
  for (int i = 0; i < kResultColumnCount; ++i) {
    if (kColumns[static_cast<size_t>(i)].number != i) return false;
  }
  return true;
}
// Also catches a count raised without a new row: with 65 elements and 64 rows the last element is
// zero-filled, its number 0 differs from 64, and the build stops.
static_assert(NumberedInOrder());

// Accepts one or more ASCII digits and nothing else. Empty text, a sign or a space gives false, so
// "-1" is looked up as a header and not as a number.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

const std::array<ResultColumn, kResultColumnCount>& ResultColumns() {
  return kColumns;
}

const ResultColumn* ResultColumnAt(int number) {
  // The range is tested before the cast to size_t, because a negative number would otherwise
  // become a huge index.
  if (number < 0 || number >= kResultColumnCount) return nullptr;
  return &kColumns[static_cast<size_t>(number)];
}

const ResultColumn* FindResultColumn(std::string_view name) {
  // No header consists of digits alone, so a numeric name never needs the header scan: "64" ends
  // as null through the range check.
  if (AllDigits(name)) {
    int64_t number = 0;
    // The length limit keeps the later cast to int from losing digits. Three characters leave room
    // for a leading zero, as in "063", while "0063" is refused; "999" passes here and is rejected
    // by ResultColumnAt.
    if (name.size() > 3 || !ParseLeadingInt(name, number)) return nullptr;
    return ResultColumnAt(static_cast<int>(number));
  }
  // The whole header must match, so "area" finds column 4 and not "Area %" or "Area(uVs)". An
  // empty name matches nothing, since every row has a header.
  for (const ResultColumn& column : kColumns) {
    if (EqualsNoCase(column.header, name)) return &column;
  }
  return nullptr;
}

std::string_view ColumnHeading(const ResultColumn& column, bool gradient_program,
                               std::string_view title) {
  // The channel's title wins even on a gradient channel. The returned view then refers to the
  // caller's characters, so the title's storage must outlive the result.
  if (!title.empty()) return title;
  // Only the shown text changes. FindResultColumn still knows these two columns by their table
  // headers, so "Mob. Phase" cannot be used as a lookup name.
  if (gradient_program && column.number == kColCarrier) return "Mob. Phase";
  if (gradient_program && column.number == kColTemperatureProgram) return "Grad. Prog";
  return column.header;
}

}  // namespace corv
