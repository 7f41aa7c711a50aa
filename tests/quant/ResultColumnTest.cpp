/*
 * Pins the result column table that the rest of the code indexes by column number: spot checks of
 * single entries, exact sets for the flags, and the rules for finding a column by name and
 * choosing its heading. The number doubles as the array index, so inserting or moving an entry
 * shifts the columns after it and shows up here.
 */
#include "quant/ResultColumn.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace corv {
namespace {

TEST(ResultColumnTest, TableEntries) {
  struct Case {
    int number;
    std::string header;
    int width;
    ColumnKind kind;
    int decimals;
  };
  const std::vector<Case> cases = {
      {0, "Component", 18, ColumnKind::Text, 0},
      {1, "Number", 3, ColumnKind::Integer, 0},
      {4, "Area", 12, ColumnKind::Real, 4},
      {11, "Area(uVs)", 12, ColumnKind::Real, 0},
      {22, "Resolution", 4, ColumnKind::Real, 3},
      {25, "Client ID", 8, ColumnKind::Text, 0},
      {41, "Comments", 20, ColumnKind::Text, 0},
      {42, "QC batch", 8, ColumnKind::Text, 0},
      {54, "Calc8", 12, ColumnKind::Real, 4},
      {56, "Channel", 1, ColumnKind::Integer, 0},
      {63, "DataloggerHiRange", 3, ColumnKind::Integer, 0},
  };
  for (const Case& c : cases) {
    const ResultColumn& col = ResultColumns()[static_cast<size_t>(c.number)];
    EXPECT_EQ(col.header, c.header);
    EXPECT_EQ(col.width, c.width) << c.header;
    EXPECT_EQ(col.kind, c.kind) << c.header;
    EXPECT_EQ(col.decimals, c.decimals) << c.header;
  }
}

// The flag sets are compared whole, so a column that gains a flag by mistake fails as surely as
// one that loses it. Run-level columns are 23 to 42 plus 57 and 58.
TEST(ResultColumnTest, Flags) {
  std::set<int> is_signed, run_level, reported;
  std::set<std::string_view> headers;
  for (const ResultColumn& c : ResultColumns()) {
    if (c.is_signed) is_signed.insert(c.number);
    if (c.run_level) run_level.insert(c.number);
    if (c.reported) reported.insert(c.number);
    // Duplicate headers collapse in the set, so its size reaches the column count only when no two
    // are equal.
    headers.insert(c.header);
  }
  EXPECT_EQ(is_signed, (std::set<int>{13, 16, 61, 62}));
  EXPECT_EQ(reported, (std::set<int>{6, 8, 10}));
  std::set<int> expected_run{57, 58};
  for (int i = 23; i <= 42; ++i) expected_run.insert(i);
  EXPECT_EQ(run_level, expected_run);
  EXPECT_EQ(headers.size(), static_cast<size_t>(kResultColumnCount));  // names are unique
}

// Digits must be in plain form ("4" matches, "0004" does not) and in range, 0 to 63. Header text
// ignores case but not a trailing space. "Mob. Phase" fails because it is an alternative heading
// of column 33, whose header is something else.
TEST(ResultColumnTest, FindByNumberOrHeader) {
  struct Case {
    std::string name;
    int number;  // -1: none
  };
  const std::vector<Case> cases = {
      {"4", 4},     {"0", 0},      {"63", 63},        {"64", -1},           {"-1", -1},
      {"0004", -1}, {"area %", 5}, {"AREA(UVS)", 11}, {"Internal w/o", 10}, {"Mob. Phase", -1},
      {"", -1},     {"Area ", -1},
  };
  for (const Case& c : cases) {
    const ResultColumn* col = FindResultColumn(c.name);
    EXPECT_EQ(col != nullptr ? col->number : -1, c.number) << c.name;
  }
}

// The flag swaps the headings of columns 33 to 35; a custom text given as third argument wins
// whether the flag is set or not.
TEST(ResultColumnTest, Headings) {
  const auto& cols = ResultColumns();
  EXPECT_EQ(ColumnHeading(cols[33], false), "Carrier");
  EXPECT_EQ(ColumnHeading(cols[33], true), "Mob. Phase");
  EXPECT_EQ(ColumnHeading(cols[34], true), "Grad. Prog");
  EXPECT_EQ(ColumnHeading(cols[35], true), "Events");
  EXPECT_EQ(ColumnHeading(cols[33], true, "Eluent"), "Eluent");
  EXPECT_EQ(ColumnHeading(cols[4], false, "Peak area"), "Peak area");
}

}  // namespace
}  // namespace corv
