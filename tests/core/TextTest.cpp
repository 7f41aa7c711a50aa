/*
 * Checks the text helpers that cut, sum, compare and clean up UTF-8 text. Lengths are counted in
 * UTF-16 units in some helpers and in bytes in others, and several cases use characters for which
 * the two counts differ. Cuts fall between characters, so a result may be shorter than its limit.
 */
#include "core/Text.h"

#include <gtest/gtest.h>

namespace corv {
namespace {

TEST(TextTest, CutsByUtf16UnitsWithoutSplitting) {
  struct Case {
    const char* name;
    std::string text;
    size_t units;
    std::string expected;
  } cases[] = {
      {"ascii", "abcdef", 4, "abcd"},
      {"fits", "abc", 4, "abc"},
      {"two-byte chars count one unit", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9"},
      {"surrogate pair not split", "a\xF0\x9F\x98\x80", 2, "a"},
      {"surrogate pair fits", "a\xF0\x9F\x98\x80", 3, "a\xF0\x9F\x98\x80"},
      {"invalid byte is one unit",
       "a\xFF"
       "b",
       2, "a\xFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(CutToUtf16Units(c.text, c.units), c.expected) << c.name;
  // One unit for the letter, two for the surrogate pair and one for the two-byte character: 1 + 2
  // + 1 = 4.
  EXPECT_EQ(Utf16Length("a\xF0\x9F\x98\x80\xC3\xA9"), 4u);
}

TEST(TextTest, CutToBytesKeepsSequencesWhole) {
  EXPECT_EQ(CutToBytes("ab\xC3\xA9", 3), "ab");
  EXPECT_EQ(CutToBytes("ab\xC3\xA9", 4), "ab\xC3\xA9");
  EXPECT_EQ(CutToBytes("\xE2\x82\xAC\xE2\x82\xAC", 5), "\xE2\x82\xAC");
}

// FixedText<N> holds N - 1 units: 4 letters for N = 5, and for N = 3 one emoji, which takes both
// units.
TEST(TextTest, FixedTextCutsOnEveryWrite) {
  FixedText<5> t("abcdefgh");
  EXPECT_EQ(t.str(), "abcd");
  t = "xy";
  EXPECT_EQ(t.str(), "xy");
  FixedText<3> emoji("\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
  EXPECT_EQ(emoji.str(), "\xF0\x9F\x98\x80");
}

TEST(TextTest, KeySumsAndCase) {
  // The sum ignores order, so equal sums do not prove equal texts.
  EXPECT_EQ(Utf16Sum("AB"), Utf16Sum("BA"));
  EXPECT_EQ(Utf16Sum("A"), 65u);
  EXPECT_EQ(Utf16Sum("\xF0\x9F\x98\x80"), 0xD83Du + 0xDE00u);
  EXPECT_EQ(ToUpperAscii("time Zone"), "TIME ZONE");
  EXPECT_TRUE(EqualsNoCase("Polling", "POLLING"));
  EXPECT_FALSE(EqualsNoCase("Polling", "Pollin"));
  EXPECT_EQ(SanitizeUtf8("a\xFFz"), "a\xEF\xBF\xBDz");
}

TEST(TextTest, VisibleControlCharsLeavesNothingATerminalWouldObey) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain text stays", "550 User unknown", "550 User unknown"},
      {"escape sequence", "550 \x1B[2J\x1B[HEmail sent", "550 \\x1B[2J\\x1B[HEmail sent"},
      {"line breaks and tab", "a\r\nb\tc", "a\\x0D\\x0Ab\\x09c"},
      {"DEL", "a\x7F", "a\\x7F"},
      {"C1 control (8-bit CSI)",
       "a\xC2\x9B"
       "2J",
       "a\\u009B2J"},
      {"other non-ASCII stays", "\xC3\xA9\xC2\xA0\xE4\xB8\xAD", "\xC3\xA9\xC2\xA0\xE4\xB8\xAD"},
      {"invalid UTF-8", "a\xFF", "a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleControlChars(c.text), c.shown) << c.name;
}

}  // namespace
}  // namespace corv
