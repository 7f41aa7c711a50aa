/*
 * Pins down the text escapes by exact input and output: line breaks to control characters and
 * back, commas to underscores and back, and CR LF pairs to a backslash and "n".
 */
#include "core/TextEscapes.h"

#include <gtest/gtest.h>

namespace corv {
namespace {

TEST(TextEscapesTest, LineBreaksBecomeControlCharactersAndBack) {
  // CR maps to \x02 and LF to \x01. The literals are split because "b" or "c" right after a hex
  // escape would be read as another of its digits.
  EXPECT_EQ(EncodeLineBreaks("a\r\nb\nc\r"),
            "a\x02\x01"
            "b\x01"
            "c\x02");
  EXPECT_EQ(DecodeLineBreaks("a\x02\x01"
                             "b\x01"
                             "c\x02"),
            "a\r\nb\nc\r");
  const std::string mixed = "\r\r\n\n\tx\r";
  EXPECT_EQ(DecodeLineBreaks(EncodeLineBreaks(mixed)), mixed);
  EXPECT_EQ(EncodeLineBreaks(mixed).find_first_of("\r\n"), std::string::npos);
}

TEST(TextEscapesTest, Commas) {
  struct Case {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"Benzene", "Benzene"},
      {"1,2-Dichloroethane", "1_2-Dichloroethane"},
      {",,", "__"},
      {"", "*"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeCommas(c.text), c.escaped) << c.text;

  EXPECT_EQ(UnescapeCommas("1_2-Dichloroethane"), "1,2-Dichloroethane");
  EXPECT_EQ(UnescapeCommas("last field\r\n"), "last field");
  // The first CR or LF ends the field, so "c_d" is dropped.
  EXPECT_EQ(UnescapeCommas("a_b\rc_d"), "a,b");
  EXPECT_EQ(UnescapeCommas("x\ny"), "x");
  EXPECT_EQ(UnescapeCommas("*"), "*");  // the record reader decides what "*" means
}

TEST(TextEscapesTest, EscapeNewlinesTakesOnlyCrLfPairs) {
  EXPECT_EQ(EscapeNewlines("Inject\r\nsample"), "Inject\\nsample");
  EXPECT_EQ(EscapeNewlines("a\r\n\r\nb"), "a\\n\\nb");
  // Unpaired breaks pass through unchanged.
  EXPECT_EQ(EscapeNewlines("lone\nLF lone\rCR end\r"), "lone\nLF lone\rCR end\r");
}

}  // namespace
}  // namespace corv
