/*
 * Checks the numbered message texts from lookup to finished sentence: a number selects a text, an
 * override can replace it, and the arguments fill its placeholders. Overrides stay in force
 * between calls until they are cleared.
 */
#include "core/Messages.h"

#include <gtest/gtest.h>

namespace corv {
namespace {

TEST(MessagesTest, NumberedTexts) {
  EXPECT_EQ(LookupString(6), "Out of memory");
  EXPECT_EQ(Message(msg::kFileNotFound, {"RUN1.CHR"}), "File RUN1.CHR not found");
  EXPECT_EQ(Message(msg::kCantReadData, {"x"}), "Can't read data in file x");
  EXPECT_EQ(LookupString(424242), "Message 424242");
}

TEST(MessagesTest, OverridesReplaceTexts) {
  SetStringOverride(14, "Fichier %s incorrect");
  EXPECT_EQ(Message(14, {"a.evt"}), "Fichier a.evt incorrect");
  // The override is not held by this test, so leaving it set would change text 14 for tests run
  // later in the same process.
  ClearStringOverrides();
  EXPECT_EQ(Message(14, {"a.evt"}), "File a.evt not correct type");
}

TEST(MessagesTest, FormatIsSafeForUntrustedTexts) {
  struct Case {
    const char* format;
    std::initializer_list<FormatArg> args;
    const char* expected;
  } cases[] = {
      {"%2d-%2d-%4d", {int64_t{3}, int64_t{5}, int64_t{1999}}, " 3- 5-1999"},
      {"%ld,%ld", {int64_t{-12}, int64_t{7}}, "-12,7"},
      {"%lf", {2.5}, "2.500000"},
      {"100%%", {}, "100%"},
      {"%s %s %n", {"only"}, "only %s %n"},  // missing arguments stay literal
      {"%d", {"text"}, "%d"},                // wrong kind stays literal
      {"trailing %", {}, "trailing %"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatText(c.format, c.args), c.expected) << c.format;
  const std::string long_path(2000, 'p');
  // The 15 is "File " (5) plus " not found" (10); the long argument arrives uncut.
  EXPECT_EQ(FormatText("File %s not found", {long_path}).size(), 2000u + 15u);
}

}  // namespace
}  // namespace corv
