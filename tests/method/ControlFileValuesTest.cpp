/*
 * Checks how single values of a control file turn into fonts, field lists, colours and rates, how
 * some are written back, and how key names get their channel, relay and field numbers. The parsers
 * return an optional, and the tables pin down which bad texts give no value and which give a
 * substitute or a shortened result.
 */
#include "method/ControlValues.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "method/ControlFileKeys.h"

namespace corv {
namespace {

LogicalFont Font(std::string face, int32_t height, int32_t weight, int32_t italic) {
  LogicalFont f;
  f.face_name = face;
  f.height = height;
  f.weight = weight;
  f.italic = italic;
  return f;
}

// An item list that is present but malformed gives the default font, not nullopt, so a caller can
// tell it from a missing value. Height, weight and italic are items 2, 6 and 7 of the 14.
TEST(ControlFileValuesTest, Fonts) {
  struct Case {
    std::string text;
    std::optional<LogicalFont> font;
  };
  const std::vector<Case> cases = {
      {"", std::nullopt},  // missing: the font stays
      {"Arial,-13,0,0,0,700,1,0,0,0,0,0,0,0", Font("Arial", -13, 700, 1)},
      {",0,0,0,0,0,0,0,0,0,0,0,0,0", LogicalFont{}},
      {"Times New Roman, 12,0,0,0,400,0,0,0,0,0,0,0,0", Font("Times New Roman", 12, 400, 0)},
      {"Arial,-13,0,0,0,700,1,0,0,0,0,0,0", LogicalFont{}},      // 13 items: the default font
      {"Arial,-13,0,0,0,700,1,0,0,0,0,0,0,0,0", LogicalFont{}},  // 15 items
      {"Arial,x,0,0,0,700,1,0,0,0,0,0,0,0", LogicalFont{}},      // not a number
      {"Arial~,1,0,0,0,0,0,0,0,0,0,0,0,0", LogicalFont{}},       // '~' is past '}'
      {"Ärial,1,0,0,0,0,0,0,0,0,0,0,0,0", LogicalFont{}},        // beyond ASCII
      {"Arial,99999999999,0,0,0,0,0,0,0,0,0,0,0,0", LogicalFont{}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFontValue(c.text), c.font) << c.text;
  const LogicalFont f = Font("Courier New", -11, 400, 0);
  EXPECT_EQ(ParseFontValue(FormatFont(f)), f);
}

TEST(ControlFileValuesTest, FieldLists) {
  struct Case {
    std::string text;
    std::optional<FieldList> fields;
  };
  // Fifty numbers, 0 to 49, against a limit of 49 entries: the last one is dropped and the rest
  // still count.
  std::string fifty = "F";
  for (int i = 0; i < 50; ++i) fifty += (i ? "," : "") + std::to_string(i);
  FieldList first49;
  for (int i = 0; i < 49; ++i) first49.push_back(i);
  const std::vector<Case> cases = {
      {"", std::nullopt},
      {"F", std::nullopt},  // the letter alone keeps the list in memory
      {"F1,5,12", FieldList{1, 5, 12}},
      {"F63,64,-1,7", FieldList{63, 7}},  // outside 0..63 dropped
      {"F3,x,4", FieldList{3}},
      {"1,2", std::nullopt},
      {fifty, first49},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFieldList(c.text), c.fields) << c.text;
  EXPECT_EQ(FormatFieldList({}), "F");
  EXPECT_EQ(FormatFieldList({0, 63}), "F0,63");
}

TEST(ControlFileValuesTest, ColoursAndRates) {
  EXPECT_EQ(ParseRgb("1,2,3"), (Rgb{1, 2, 3}));
  EXPECT_EQ(ParseRgb(" 300, 2 ,-1"), std::nullopt);  // "%d,": no blank before the comma
  // Each part keeps only its low eight bits: 300 - 256 = 44, and -1 becomes 255.
  EXPECT_EQ(ParseRgb(" 300,2,-1"), (Rgb{44, 2, 255}));
  EXPECT_EQ(ParseRgb("1,2"), std::nullopt);
  EXPECT_EQ(FormatRgb({192, 0, 7}), "192,0,7");
  EXPECT_EQ(ParseRateValue("10Hz"), 10);
  EXPECT_EQ(ParseRateValue("Hz"), std::nullopt);
}

// Channel and relay indexes start at 0 and are shown one higher or as a letter (7 gives H), while
// a print field keeps its index, padded to two digits.
TEST(ControlFileValuesTest, KeyPlaceholders) {
  using namespace control_keys;
  EXPECT_EQ(ChannelKey("CHANNEL x PEAK SENS", 0), "CHANNEL 1 PEAK SENS");
  EXPECT_EQ(ChannelKey("CHANNEL x PEAK SENS", 5), "CHANNEL 6 PEAK SENS");
  EXPECT_EQ(RelayDescriptionKey(2, 7), "CHANNEL 3 EVENT H DESCRIPTION");
  EXPECT_EQ(PrintFieldKey("CHANNEL x PRINT FIELD xx HEADER", 1, 7),
            "CHANNEL 2 PRINT FIELD 07 HEADER");
  EXPECT_EQ(PrintFieldKey("CHANNEL x PRINT FIELD xx OVERRIDE", 5, 63),
            "CHANNEL 6 PRINT FIELD 63 OVERRIDE");
}

}  // namespace
}  // namespace corv
