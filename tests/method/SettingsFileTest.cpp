/*
 * Pins down how an INI settings file is read, changed and protected. Reads are tried on small
 * files written byte by byte, with a default that differs from the expected value so that a
 * fallback shows. Writes are checked against the whole file on disk, because comments, order and
 * line endings outside the changed line must survive. A SettingsFile holds a path, and the tests
 * change the file behind it to show that the content is looked up again at each read. Failures to
 * write come back as false and, if a host was given, as a message.
 */
#include "method/SettingsFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "core/FileIO.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

// Three bytes in UTF-8 but a single UTF-16 unit, which tells the two ways of counting a length
// apart.
constexpr const char* kEuro = "\xE2\x82\xAC";

class SettingsFileTest : public ::testing::Test {
 protected:
  // A settings file holding `text`.
  SettingsFile With(const std::string& text) {
    // Each call overwrites the same path_, so SettingsFile objects made earlier in a test see the
    // new text too.
    test::WriteFileBytes(path_, text);
    return SettingsFile(path_);
  }
  std::string OnDisk() const { return test::ReadFileBytes(path_); }

  test::TempDir dir_;
  // Built from dir_, so it has to be declared after it.
  std::string path_ = dir_.File("MELDRIX.INI");
};

// The number is taken from the front of the value after blanks and one pair of quotes are removed,
// and reading stops at the first character that does not fit. The prefixes 0x, 0b and 0o choose
// the base, but a plain leading zero does not: 017 is 17. Numbers too large for an int stop at its
// limits. The default is used when no number starts there; a bare 0x still counts as 0.
TEST_F(SettingsFileTest, IntegerReadFollowsProfileRule) {
  struct Case {
    const char* value;
    int expected;
  } cases[] = {
      {"12abc", 12},
      {"", 99},
      {"abc", 99},
      {"-5", -5},
      {"  7", 7},
      {"+3", 3},
      {"\"42\"", 42},
      {"\" 8\"", 8},
      {"0", 0},
      {"0x1F", 31},
      {"0X1f", 31},
      {"0x", 0},
      {"0b101", 5},
      {"0o17", 15},
      {"017", 17},
      {"- 5", 99},
      {"1,5", 1},
      {"2147483647", INT_MAX},
      {"99999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999", INT_MIN},
      {"12 ; comment", 12},
  };
  for (const Case& c : cases) {
    const SettingsFile file = With(std::string("[Polling]\r\nAcquisition=") + c.value + "\r\n");
    EXPECT_EQ(file.ReadInt("Polling", "Acquisition", 99), c.expected) << '"' << c.value << '"';
  }
  const SettingsFile file = With("[Polling]\r\nOther=1\r\n");
  // A missing key and a missing section each give the caller's default; 99 and 98 keep the two
  // apart.
  EXPECT_EQ(file.ReadInt("Polling", "Acquisition", 99), 99);
  EXPECT_EQ(file.ReadInt("Missing", "Other", 98), 98);
}

TEST_F(SettingsFileTest, NamesIgnoreCaseAndFirstMatchWins) {
  // The key appears twice in the first section and once more in a second one whose name matches
  // after trimming, so each wrong choice would give a different number.
  const SettingsFile file = With(
      "stray=1\r\n"
      "[polling]\r\n"
      "ACQUISITION=100\r\n"
      "acquisition=200\r\n"
      "[ Polling ]\r\n"
      "Acquisition=300\r\n"
      "Temperature=700\r\n");
  EXPECT_EQ(file.ReadInt("Polling", "Acquisition", 0), 100);
  EXPECT_EQ(file.ReadInt("POLLING", "acquisition", 0), 100);
  // Only the first matching section is searched, as the platform does.
  EXPECT_EQ(file.ReadInt("Polling", "Temperature", 600), 600);
  // Keys before the first section belong to none.
  EXPECT_EQ(file.ReadInt("", "stray", 5), 5);
}

// Blanks are trimmed first, then one matching pair of quotes is removed, so blanks inside quotes
// are kept. Only the first '=' separates key and value. An empty value counts as present and does
// not bring in the default.
TEST_F(SettingsFileTest, StringReadTrimsUnquotesAndSkipsComments) {
  struct Case {
    const char* name;
    const char* body;
    const char* expected;
  } cases[] = {
      {"blanks around value", "Logo =  a b \t", "a b"},
      {"double quotes", "Logo=\" padded \"", " padded "},
      {"single quotes", "Logo='x'", "x"},
      {"unmatched quote kept", "Logo=\"x", "\"x"},
      {"lone quote kept", "Logo=\"", "\""},
      {"empty value is not the default", "Logo=", ""},
      {"value holds '='", "Logo=a=b", "a=b"},
      {"semicolon comment", ";Logo=c\r\nLogo=v", "v"},
      {"hash comment", "  # Logo=c\r\nLogo=v", "v"},
      {"key without '=' is no key", "Logo\r\nLogo=v", "v"},
      {"blank and indented lines", "\r\n   \r\n\tLogo=v", "v"},
      {"invalid UTF-8 replaced", "Logo=a\xFFz", "a\xEF\xBF\xBDz"},
  };
  for (const Case& c : cases) {
    const SettingsFile file = With(std::string("[Display]\r\n") + c.body + "\r\n");
    EXPECT_EQ(file.ReadString("Display", "Logo", "dflt", 531), c.expected) << c.name;
  }
  const SettingsFile file = With("[Display]\r\n");
  // The default goes through trimming as well, so its trailing blanks are lost.
  EXPECT_EQ(file.ReadString("Display", "Logo", "dflt  ", 531), "dflt");
}

// The limit counts UTF-16 units, not bytes. The emoji needs two units: after ab, a limit of 3
// leaves room for one, so it is dropped whole, while a limit of 4 keeps it.
TEST_F(SettingsFileTest, StringReadCutsToLimitWithoutSplittingCharacters) {
  struct Case {
    const char* name;
    std::string value;
    size_t limit;
    std::string expected;
  } cases[] = {
      {"ascii", "abcdef", 4, "abcd"},
      {"euro sign is one unit", std::string("ab") + kEuro + "cd", 3, std::string("ab") + kEuro},
      {"surrogate pair not split", "ab\xF0\x9F\x98\x80", 3, "ab"},
      {"surrogate pair fits", "ab\xF0\x9F\x98\x80", 4, "ab\xF0\x9F\x98\x80"},
      {"zero limit", "abc", 0, ""},
  };
  for (const Case& c : cases) {
    const SettingsFile file = With("[Ostrand]\nModel=" + c.value + "\n");
    EXPECT_EQ(file.ReadString("Ostrand", "Model", "", c.limit), c.expected) << c.name;
  }
  const SettingsFile file = With("");
  EXPECT_EQ(file.ReadString("Ostrand", "Model", "abcdef", 2), "ab") << "default is cut too";
}

// Like the integer read, this takes the longest number at the front, so 3.5cm gives 3.5. The
// decimal sign is the point, and 1,5 ends at the comma as 1. Text for infinity or not-a-number,
// and values beyond the range of a double, give the default.
TEST_F(SettingsFileTest, RealReadParsesOrFallsBack) {
  struct Case {
    const char* value;
    double expected;
  } cases[] = {
      {"2.5", 2.5},   {"  -0.25 ", -0.25}, {"+4", 4.0},   {"1e3", 1000.0}, {".5", 0.5},
      {"3.5cm", 3.5}, {"\"1.5\"", 1.5},    {"", -7.0},    {"abc", -7.0},   {"nan", -7.0},
      {"inf", -7.0},  {"1e999", -7.0},     {"+-1", -7.0}, {"1,5", 1.0},
  };
  for (const Case& c : cases) {
    const SettingsFile file = With(std::string("[Print]\r\nTopMarginCM=") + c.value + "\r\n");
    EXPECT_DOUBLE_EQ(file.ReadReal("Print", "TopMarginCM", -7.0), c.expected)
        << '"' << c.value << '"';
  }
}

TEST_F(SettingsFileTest, MissingFileGivesTheDefaults) {
  // Even the folder is missing. Each typed setting carries its own default, so the caller passes
  // none.
  const SettingsFile file(dir_.File("none/MELDRIX.INI"));
  EXPECT_EQ(file.Read(settings::kPollingAcquisition), 250);
  EXPECT_EQ(file.Read(settings::kPollingTemperature), 600);
  EXPECT_EQ(file.Read(settings::kDisplayTooltipFile), "tooltips.ini");
  EXPECT_EQ(file.Read(settings::kOstrandModel), "xxx");
  EXPECT_EQ(file.Read(settings::kPrintTopMarginCm), 0.0);
  // Reading must not create the file.
  EXPECT_FALSE(FileExists(file.path()));
}

TEST_F(SettingsFileTest, WriteReplacesTheLineInPlace) {
  const std::string before =
      "\xEF\xBB\xBF; installation settings\r\n"
      "[Polling]\r\n"
      "  acquisition = 250 ; fast\r\n"
      "Acquisition=999\r\n"
      "\r\n"
      "[polling]\r\n"
      "Acquisition=1\r\n";
  SettingsFile file = With(before);
  // The first match is replaced, as in reading. The key keeps the spelling of the file, not that
  // of the call, but the indentation and the comment behind the value are lost. The duplicate key
  // and the second section stay as they were.
  ASSERT_TRUE(file.WriteString("POLLING", "ACQUISITION", "100"));
  EXPECT_EQ(OnDisk(),
            "\xEF\xBB\xBF; installation settings\r\n"
            "[Polling]\r\n"
            "acquisition=100\r\n"
            "Acquisition=999\r\n"
            "\r\n"
            "[polling]\r\n"
            "Acquisition=1\r\n");
  EXPECT_EQ(file.ReadInt("Polling", "Acquisition", 0), 100);
}

TEST_F(SettingsFileTest, WriteAddsKeyAfterTheSectionsLastKey) {
  SettingsFile file = With(
      "[RunStatus]\n"
      "Group0=1\n"
      "# comment about the next section\n"
      "\n"
      "[Display]\n"
      "Tooltips=0");
  // The new key goes right after Group0, so the comment and blank line stay with the section that
  // follows.
  ASSERT_TRUE(file.Write(settings::kRunStatusGroup[1], "1"));
  // The last line has no line end. One has to be added first, or FullPath would run on into the
  // value of Tooltips.
  ASSERT_TRUE(file.Write(settings::kDisplayFullPath, "0"));
  // The added lines end in a bare LF because the file already uses it.
  EXPECT_EQ(OnDisk(),
            "[RunStatus]\n"
            "Group0=1\n"
            "Group1=1\n"
            "# comment about the next section\n"
            "\n"
            "[Display]\n"
            "Tooltips=0\n"
            "FullPath=0\n");
  EXPECT_EQ(file.Read(settings::kRunStatusGroup[1]), 1);
  EXPECT_EQ(file.Read(settings::kDisplayFullPath), 0);
}

TEST_F(SettingsFileTest, WriteAddsSectionAtTheEnd) {
  SettingsFile file = With("[Display]\r\nTooltips=1\r\n; last words");
  // The unfinished comment line is closed first; otherwise the new section header would become
  // part of the comment.
  ASSERT_TRUE(file.Write(settings::kWindowsRelays, "10,200,20,300"));
  EXPECT_EQ(OnDisk(),
            "[Display]\r\nTooltips=1\r\n; last words\r\n"
            "[Windows]\r\nRelays=10,200,20,300\r\n");
  EXPECT_EQ(file.Read(settings::kWindowsRelays), "10,200,20,300");
}

TEST_F(SettingsFileTest, WriteCreatesTheFileWithCrLfAndNoByteOrderMark) {
  SettingsFile file(path_);
  ASSERT_TRUE(file.WriteString("RunStatus", "Group0", "1"));
  // The second key joins the section the first write made and does not open another.
  ASSERT_TRUE(file.WriteString("RunStatus", "Group1", "0"));
  EXPECT_EQ(OnDisk(), "[RunStatus]\r\nGroup0=1\r\nGroup1=0\r\n");
  // A file holding only a byte-order mark keeps it and gets no empty line.
  file = With("\xEF\xBB\xBF");
  // The mark does not count as a line of text, so the section follows it directly.
  ASSERT_TRUE(file.WriteString("A", "k", "v"));
  EXPECT_EQ(OnDisk(), "\xEF\xBB\xBF[A]\r\nk=v\r\n");
}

TEST_F(SettingsFileTest, WriteRefusesTextThatWouldNotReadBack) {
  // Written as given, these texts would change the structure of the file: a line break starts a
  // new line that may be a section or key, a key with '=' is split too early, and a key starting
  // with ';' or '[' reads as a comment or header. A key of blanks is empty after trimming. The NUL
  // case gives its length because the literal would otherwise end at the NUL.
  struct Case {
    const char* name;
    std::string section, key, value;
  } cases[] = {
      {"line break in value", "Display", "Logo", "a\r\n[Driver]\r\nDLLName=evil.so"},
      {"LF in value", "Display", "Logo", "a\nb"},
      {"NUL in value", "Display", "Logo", std::string("a\0b", 3)},
      {"line break in section", "Dis\nplay", "Logo", "a"},
      {"line break in key", "Display", "Lo\rgo", "a"},
      {"empty key", "Display", "  ", "a"},
      {"key with '='", "Display", "a=b", "a"},
      {"comment key", "Display", ";Logo", "a"},
      {"section-like key", "Display", "[Logo]", "a"},
  };
  const std::string before = "[Display]\r\nLogo=x\r\n";
  for (const Case& c : cases) {
    // Puts the same bytes back for each case, so the comparison below is about this one write.
    SettingsFile file = With(before);
    EXPECT_FALSE(file.WriteString(c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(OnDisk(), before) << c.name;
  }
}

TEST_F(SettingsFileTest, FailedWriteReturnsFalseAndKeepsTheFile) {
  const std::string before = "[Display]\r\nTooltips=1\r\n";
  SettingsFile read_only = With(before);
  ASSERT_TRUE(SetReadOnly(path_));
  EXPECT_FALSE(read_only.WriteString("Display", "Tooltips", "0"));
  EXPECT_EQ(OnDisk(), before);
  // A failed write must not leave the new value behind in memory either.
  EXPECT_EQ(read_only.Read(settings::kDisplayTooltips), 1);

  // The write does not create missing folders.
  SettingsFile no_folder(dir_.File("missing/MELDRIX.INI"));
  EXPECT_FALSE(no_folder.WriteString("Display", "Tooltips", "0"));

  // An oversized file is not taken for settings and is never rewritten.
  const std::string huge_path = dir_.File("huge.ini");
  std::string huge = "[Display]\nTooltips=0\n";
  // One byte over the limit. The padding forms a comment line, so if the file were parsed,
  // Tooltips would read 0; the default of 1 shows that it was not.
  huge.resize(SettingsFile::kMaxBytes + 1, ';');
  test::WriteFileBytes(huge_path, huge);
  SettingsFile oversized(huge_path);
  EXPECT_EQ(oversized.Read(settings::kDisplayTooltips), 1);
  EXPECT_FALSE(oversized.WriteString("Display", "Tooltips", "1"));
  EXPECT_EQ(test::ReadFileBytes(huge_path).size(), huge.size());
}

// A full disk under a value written at every run start: the user hears of
// it once, not at every write, and again after a write has succeeded.
TEST_F(SettingsFileTest, FailedWritesAreShownOnceUntilOneSucceeds) {
  HeadlessHost host;
  test::WriteFileBytes(path_, "[RunStatus]\r\nGroup0=0\r\n");
  SettingsFile settings(path_, &host);
  auto write_on_full_disk = [&] {
    // The fault has to be switched off again before returning, or later writes in the test would
    // fail too. That is why the result is kept in a variable first.
    InjectWriteFault(0, ENOSPC);
    const bool written = settings.WriteString("RunStatus", "Group0", "1");
    InjectWriteFault(-1, 0);
    return written;
  };
  EXPECT_FALSE(write_on_full_disk());
  EXPECT_FALSE(write_on_full_disk());
  // Two failures, one message: the system's error text, then the path on a new line.
  EXPECT_EQ(host.Messages(),
            std::vector<std::string>{std::string(std::strerror(ENOSPC)) + "\n" + path_});
  EXPECT_EQ(host.calls().back().number, 30);  // the self-closing file notice
  EXPECT_EQ(OnDisk(), "[RunStatus]\r\nGroup0=0\r\n");

  // A write that succeeds makes the next failure news again, which brings the count to 2.
  EXPECT_TRUE(settings.WriteString("RunStatus", "Group0", "1"));
  EXPECT_FALSE(write_on_full_disk());
  EXPECT_EQ(host.Messages().size(), 2u);

  SettingsFile silent(dir_.File("missing/MELDRIX.INI"));  // without a host
  EXPECT_FALSE(silent.WriteString("RunStatus", "Group0", "1"));
}

// A value kept from an earlier read would be wrong at each step here, and neither size nor time
// stamp could reveal the first change.
TEST_F(SettingsFileTest, ExternalEditCountsAtTheNextRead) {
  const SettingsFile file = With("[Display]\r\nTooltips=1\r\n");
  EXPECT_EQ(file.Read(settings::kDisplayTooltips), 1);
  // Same size, same inode, very likely the same time stamp.
  test::WriteFileBytes(path_, "[Display]\r\nTooltips=0\r\n");
  EXPECT_EQ(file.Read(settings::kDisplayTooltips), 0);
  // Replaced by another file, as editors save.
  const std::string other = dir_.File("edited.ini");
  test::WriteFileBytes(other, "[Display]\r\nTooltips=2\r\n");
  // The name now points to a different file, so a handle kept open on the old one would still give
  // 0.
  ASSERT_EQ(std::rename(other.c_str(), path_.c_str()), 0);
  EXPECT_EQ(file.Read(settings::kDisplayTooltips), 2);
  // With the file gone, the read falls back to the default and does not keep the last value, 2.
  std::remove(path_.c_str());
  EXPECT_EQ(file.Read(settings::kDisplayTooltips), 1);
}

TEST_F(SettingsFileTest, InstallationValuesAsTheSubsystemsReadThem) {
  const SettingsFile file = With(
      "[Baseline]\r\n"
      "Granularity=0\r\n"
      "[Precision]\r\n"
      "Area (channel 2)=2\r\n"
      "Height=3\r\n"
      "[RunStatus]\r\n"
      "Group1=1\r\n"
      "Group2=1\r\n");
  // Zero is passed on; the integration engine treats it as 1.
  EXPECT_EQ(file.Read(settings::kBaselineGranularity), 0);
  // Channel 1 uses the bare title as its key, and channel 2 adds its number, as in Area (channel
  // 2). Neither stands in for the other: a channel without its own key gets the default, -1.
  const auto precision = [&](const char* title, int channel) {
    return file.ReadInt(settings::kPrecisionSection, settings::PrecisionKey(title, channel),
                        settings::kPrecisionDefault);
  };
  EXPECT_EQ(precision("Area", 2), 2);
  EXPECT_EQ(precision("Area", 1), -1);
  EXPECT_EQ(precision("Area", 3), -1);
  EXPECT_EQ(precision("Height", 1), 3);
  EXPECT_EQ(precision("Height", 2), -1);
  // The index is the number in the key, so entry 0 is Group0, which is absent here and gives 0.
  EXPECT_EQ(file.Read(settings::kRunStatusGroup[0]), 0);
  EXPECT_EQ(file.Read(settings::kRunStatusGroup[1]), 1);
  EXPECT_EQ(file.Read(settings::kRunStatusGroup[2]), 1);
  EXPECT_EQ(file.Read(settings::kR2IncludeZeroForStatistics), 0);
  EXPECT_EQ(file.Read(settings::kR2IncludeZeroForCurveFit), 1);
  // Entries of one array can have different defaults: neither key is in the file, yet entry 3
  // gives 1 and entry 4 gives 0.
  EXPECT_EQ(file.Read(settings::kAutosamplerChannel[3]), 1);
  EXPECT_EQ(file.Read(settings::kAutosamplerChannel[4]), 0);
}

}  // namespace
}  // namespace corv
