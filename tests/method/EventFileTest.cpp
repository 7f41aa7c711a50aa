/*
 * Tests the text form of the event table: single lines parsed on their own, then whole files saved
 * from a channel and read back through a temporary folder. A save writes a type line and one line
 * per row of a known kind; a load checks the type line, parses the body up to a blank line and
 * puts the rows in time order. The host records notices and traces for comparison. The tests also
 * pin what a failure leaves behind: the rows in memory after a bad load, the old file after a bad
 * save.
 */
#include "method/EventFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Channel.h"
#include "core/FileIO.h"
#include "method/EventTable.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Saved files start with the three UTF-8 mark bytes, and this line ends in CR LF while the body
// lines end in CR CR LF. Reading does not need the mark: OLD.EVT and GOOD.EVT below load without
// it.
constexpr std::string_view kHeader = "\xEF\xBB\xBF<TYPE>=EVENT\r\n";

// The defaults let a case name only the fields its line sets. The rest are still compared, so a
// parser that fills in a pump for a relay line fails.
struct Expected {
  int32_t kind;
  int32_t time;
  std::string text = {};
  double value = 0;
  uint32_t pump = 0;
};

// White space is loose, but letter case and the closing quote are not. Longer names must win over
// their beginnings: ZERO100 is not ZERO, and INTEG RUBBER BAND STOP is not INTEG RUBBER BAND. Pump
// numbers are unsigned but accept a sign and wrap, so -1 becomes 4294967295, yet 4294967296 is
// refused.
TEST(ParseEventLineTest, FormatsAndTheirOrder) {
  struct Case {
    std::string line;
    std::optional<Expected> row;
  };
  const std::vector<Case> cases = {
      {"A ON AT 500\r\n", Expected{kRelayOnA, 500}},
      {"H OFF AT 7", Expected{kRelayOffH, 7}},
      {"I ON AT 500", std::nullopt},  // relay letters are A..H
      {"a ON AT 500", std::nullopt},
      {"ZERO AT 5", Expected{kEventZero, 5}},
      {"ZERO100 AT 5", Expected{kEventZero100, 5}},  // not ZERO
      {"ZEROAT5", Expected{kEventZero, 5}},          // a blank matches no white space too
      {"ZERO  \t AT   -40 trailing", Expected{kEventZero, -40}},
      {"INTEG RUBBER BAND AT 9", Expected{kEventIntegRubberBand, 9}},
      {"INTEG RUBBER BAND STOP AT 9", Expected{kEventIntegRubberBandStop, 9}},
      {"INTEG IMMEDIATE AT 3", Expected{kEventIntegImmediate, 3}},
      {"INTEG ZERO AT 3", Expected{kEventIntegZero, 3}},
      {"PEAK SENSITIVITY 87.5 AT 1200", Expected{kEventPeakSensitivity, 1200, {}, 87.5}},
      {"BASE SENSITIVITY +1e2 AT 1", Expected{kEventBaseSensitivity, 1, {}, 100.0}},
      {"PEAK SENSITIVITY 87,5 AT 1200", std::nullopt},  // files always carry a point
      {"PUMP START 3 AT 10", Expected{kEventPumpStart, 10, {}, 0, 3}},
      {"PUMP STOP -1 AT 10", Expected{kEventPumpStop, 10, {}, 0, 4294967295u}},
      {"PUMP STOP x AT 10", std::nullopt},
      {"DOS COMMAND \"/opt/lab/run me.sh\" AT 2000",
       Expected{kEventDosCommand, 2000, "/opt/lab/run me.sh"}},
      {"DOS COMMAND \"\" AT 20", Expected{kEventDosCommand, 20, ""}},
      {"DOS COMMAND \"no closing quote AT 20", std::nullopt},
      {"SOUND AT 2500,done.wav", Expected{kEventSound, 2500, "done.wav"}},
      {"SOUND AT 2500,my done.wav", Expected{kEventSound, 2500, "my"}},  // cut at the blank
      {"SOUND AT 2500,", Expected{kEventSound, 2500, ""}},
      {"SOUND AT 2500", Expected{kEventSound, 2500, ""}},
      {"SOUND AT ,x.wav", std::nullopt},
      {"AUTOSAMPLER CONTROL \"INJECT\\nWAIT 10\\n\" AT 3000",
       Expected{kEventAutosamplerControl, 3000, "INJECT\r\nWAIT 10\r\n"}},
      {"A ON AT", std::nullopt},
      // Numbers beyond their 32 bits convert nothing: the line is skipped.
      {"A ON AT 2147483647", Expected{kRelayOnA, 2147483647}},
      {"A ON AT 2147483648", std::nullopt},
      {"ZERO AT -2147483649", std::nullopt},
      {"PUMP START 4294967295 AT 10", Expected{kEventPumpStart, 10, {}, 0, 4294967295u}},
      {"PUMP START 4294967296 AT 10", std::nullopt},
      {"zero at 5", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto row = ParseEventLine(c.line);
    // Stops here on a mismatch, because the checks below dereference both optionals.
    ASSERT_EQ(row.has_value(), c.row.has_value());
    if (!row) continue;
    EXPECT_EQ(row->kind, c.row->kind);
    EXPECT_EQ(row->time, c.row->time);
    EXPECT_EQ(row->text.str(), c.row->text);
    EXPECT_DOUBLE_EQ(row->value, c.row->value);
    EXPECT_EQ(row->pump, c.row->pump);
  }
}

class EventFileTest : public ::testing::Test {
 protected:
  EventFileTest() {
    InitializeChannel(channel, 2);
    host.set_unattended(true);
  }

  std::vector<std::string> Notices() const {
    std::vector<std::string> out;
    for (const auto& call : host.CallsOf(HostCallKind::Notice)) out.push_back(call.text);
    return out;
  }

  TempDir dir;
  Channel channel;
  HeadlessHost host;
};

// One row of every kind, with payloads that show each field.
std::vector<EventEntry> OneRowOfEveryKind() {
  std::vector<EventEntry> rows;
  for (int32_t kind = 0; kind < kEventKindCount; ++kind) {
    EventEntry e;
    e.kind = kind;
    // Times rise with the kind, from -50 in steps of 100, so insertion order is also table order
    // and the loaded rows can be compared one by one. Kind 18 gets time 1750 and the value 12.5 +
    // 18 = 30.5, which the save test looks for as text.
    e.time = kind * 100 - 50;
    if (IsSensitivityEvent(kind)) e.value = 12.5 + kind;
    if (IsPumpEvent(kind)) e.pump = static_cast<uint32_t>(kind - 39);
    if (kind == kEventDosCommand) e.text = "/opt/lab/notify \xC3\xA9tape 2";
    if (kind == kEventSound) e.text = "done.wav";
    // A line break inside a script would end the file line, so the save writes it as backslash n
    // and the load turns that back into CR LF.
    if (kind == kEventAutosamplerControl) e.text = "INJECT\r\nWAIT 10";
    rows.push_back(e);
  }
  return rows;
}

TEST_F(EventFileTest, EveryKindSurvivesASaveAndALoad) {
  for (const auto& e : OneRowOfEveryKind()) ASSERT_TRUE(InsertEvent(channel, e));
  const std::string path = dir.File("ALL.EVT");
  ASSERT_TRUE(WriteEventFile(channel, path, host));

  const std::string bytes = ReadFileBytes(path);
  EXPECT_EQ(bytes.substr(0, kHeader.size()), kHeader);
  EXPECT_EQ(bytes.substr(kHeader.size(), 16), "A ON AT -50\r\r\nB ");
  for (std::string_view line :
       {"PEAK SENSITIVITY 30.500000 AT 1750\r\r\n", "PUMP STOP 2 AT 4050\r\r\n",
        "AUTOSAMPLER CONTROL \"INJECT\\nWAIT 10\" AT 4150\r\r\n", "SOUND AT 3150,done.wav\r\r\n"}) {
    EXPECT_NE(bytes.find(line), std::string::npos) << line;
  }

  Channel loaded;
  InitializeChannel(loaded, 0);
  loaded.event_file = "ALL.EVT";
  ASSERT_TRUE(ReadEventFile(loaded, dir.path(), host));
  const auto expected = OneRowOfEveryKind();
  ASSERT_EQ(loaded.events.size(), expected.size());
  auto row = loaded.events.begin();
  for (const auto& e : expected) {
    EXPECT_EQ(row->kind, e.kind);
    EXPECT_EQ(row->time, e.time) << e.kind;
    EXPECT_EQ(row->value, e.value) << e.kind;
    EXPECT_EQ(row->pump, e.pump) << e.kind;
    EXPECT_EQ(row->text.str(), e.text.str()) << e.kind;
    ++row;
  }
  EXPECT_TRUE(Notices().empty());
}

TEST_F(EventFileTest, SaveLogsAndSkipsUnknownKinds) {
  EventEntry bad;
  // 43 and -1 lie just outside the known kinds 0 to 42. The save still returns true, and its two
  // traces say nothing of the rows left out.
  bad.kind = 43;
  InsertEvent(channel, bad);
  bad.kind = -1;
  InsertEvent(channel, bad);
  EventEntry zero;
  zero.kind = kEventZero;
  zero.time = 10;
  InsertEvent(channel, zero);
  const std::string path = dir.File("Z.EVT");
  ASSERT_TRUE(WriteEventFile(channel, path, host));
  EXPECT_EQ(ReadFileBytes(path), std::string(kHeader) + "ZERO AT 10\r\r\n");
  const auto traces = host.CallsOf(HostCallKind::Trace);
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0].text, "Saving event file " + path + " (channel 3)...");
  EXPECT_EQ(traces[1].text, "..saved");
}

TEST_F(EventFileTest, NumbersAreWrittenWithAPointWhateverTheLocale) {
  // Copied into a string because a later setlocale call may overwrite the text this pointer leads
  // to.
  const std::string old = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
      << "scripts/install-deps.sh generates de_DE.UTF-8";
  EventEntry e;
  e.kind = kEventBaseSensitivity;
  e.value = 2.25;
  InsertEvent(channel, e);
  const std::string path = dir.File("L.EVT");
  const bool written = WriteEventFile(channel, path, host);
  // The locale belongs to the whole process, so it goes back before an assertion can leave the
  // test early. Under de_DE, printf would write 2,250000, a form that ParseEventLine refuses.
  std::setlocale(LC_NUMERIC, old.c_str());
  ASSERT_TRUE(written);
  EXPECT_NE(ReadFileBytes(path).find("BASE SENSITIVITY 2.250000 AT 0\r\r\n"), std::string::npos);
}

TEST_F(EventFileTest, FullLengthTextsReadBack) {
  EventEntry e;
  e.kind = kEventDosCommand;
  // The smallest 32-bit time is also the longest, 11 characters. With 1999 units of text the line
  // comes to 13 + 1999 + 5 + 11 = 2028 characters before its line end, and the reader must take it
  // whole.
  e.time = -2147483647 - 1;
  e.text = std::string(3000, 'x');  // cut to the field's 1999 units
  ASSERT_EQ(e.text.str().size(), 1999u);
  InsertEvent(channel, e);
  ASSERT_TRUE(WriteEventFile(channel, dir.File("LONG.EVT"), host));
  Channel loaded;
  loaded.event_file = "LONG.EVT";
  ASSERT_TRUE(ReadEventFile(loaded, dir.path(), host));
  ASSERT_EQ(loaded.events.size(), 1u);
  EXPECT_EQ(loaded.events.front().text.str(), e.text.str());
  EXPECT_EQ(loaded.events.front().time, e.time);
}

TEST_F(EventFileTest, FileOfAnEarlierInstallationWithEqualTimes) {
  // Lines end CR CR LF; unknown lines are skipped; a blank line ends the body.
  WriteFileBytes(dir.File("OLD.EVT"),
                 "<TYPE>=EVENT\r\n"
                 "B ON AT 1000\r\r\n"
                 "SOMETHING NEW AT 5\r\r\n"
                 "B OFF AT 1000\r\r\n"
                 "A ON AT 0\r\r\n"
                 "\r\n"
                 "C ON AT 2000\r\r\n");
  // A at 0 moves to the front, B ON and B OFF share 1000 and keep their file order, and C is not
  // reached because it follows the blank line.
  channel.event_file = "OLD.EVT";
  ASSERT_TRUE(ReadEventFile(channel, dir.path(), host));
  std::vector<int32_t> kinds;
  for (const auto& e : channel.events) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<int32_t>{kRelayOnA, kRelayOnA + 1, kRelayOffA + 1}));
}

TEST_F(EventFileTest, FailedReadsKeepTheTableAndShowTheirNotices) {
  EventEntry kept;
  kept.kind = kEventReverse;
  InsertEvent(channel, kept);
  // The second line would parse as an event, so only the type line can cause the refusal.
  WriteFileBytes(dir.File("METHOD.CON"), "<TYPE>=CONTROL\r\nA ON AT 5\r\n");
  const std::string wrong_type = dir.path() + "/METHOD.CON";
  const std::string missing = dir.path() + "/NONE.EVT";

  channel.event_file = "METHOD.CON";
  EXPECT_FALSE(ReadEventFile(channel, dir.path(), host));
  channel.event_file = "NONE.EVT";
  EXPECT_FALSE(ReadEventFile(channel, dir.path(), host));
  channel.event_file = "";
  EXPECT_FALSE(ReadEventFile(channel, dir.path(), host));  // no file named: nothing to say

  // A wrong type brings two notices, the general one and then the event file's own; a missing file
  // brings one.
  EXPECT_EQ(Notices(), (std::vector<std::string>{"File " + wrong_type + " not correct type",
                                                 "Event file " + wrong_type + " invalid",
                                                 "Can't find event file " + missing}));
  for (const auto& call : host.CallsOf(HostCallKind::Notice)) EXPECT_EQ(call.number, 30);
  ASSERT_EQ(channel.events.size(), 1u);
  EXPECT_EQ(channel.events.front().kind, kEventReverse);
}

TEST_F(EventFileTest, ReadAllClearsTheTablesThatCannotBeRead) {
  ChannelTable channels;
  WriteFileBytes(dir.File("GOOD.EVT"), "<TYPE>=EVENT\nZERO AT 1\nREVERSE AT 2\n");
  EventEntry stale;
  // Each channel starts with one old row. Channel 0 must end with the 2 rows of its file, not 3,
  // and the others with none, whereas ReadEventFile on its own keeps the table when it fails. The
  // channels that name no file stay quiet, hence one notice in all.
  for (Channel& c : channels) InsertEvent(c, stale);
  channels[0].event_file = "GOOD.EVT";
  channels[1].event_file = "MISSING.EVT";
  ReadAllEventFiles(channels, dir.path(), host);
  EXPECT_EQ(channels[0].events.size(), 2u);
  for (int i = 1; i < kChannelCount; ++i) EXPECT_TRUE(channels[i].events.empty()) << i;
  EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(EventFileTest, WriteFailureKeepsThePreviousFile) {
  const std::string path = dir.File("KEEP.EVT");
  WriteFileBytes(path, "previous");
  for (int i = 0; i < 2000; ++i) {
    EventEntry e;
    e.kind = kEventSound;
    e.time = i;
    e.text = "a-sound-file-name.wav";
    InsertEvent(channel, e);
  }
  // Makes the write fail as on a full disk. The fault is not tied to the host or the channel and
  // stays armed until it is reset two lines down; an ASSERT in between could skip that reset and
  // spoil later tests.
  InjectWriteFault(100, ENOSPC);
  EXPECT_FALSE(WriteEventFile(channel, path, host));
  InjectWriteFault(-1, 0);
  EXPECT_EQ(ReadFileBytes(path), "previous");
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_NE(Notices()[0].find(path), std::string::npos);
  EXPECT_TRUE(host.CallsOf(HostCallKind::Trace).size() == 1u);  // no "..saved"
}

// A long file in reverse time order used to take a search through the table
// per row (128,000 rows: 20 s). The limit is generous: it only catches that.
// (Rows of one time keep their file order: see EventTableTest.)
TEST_F(EventFileTest, ALongFileInAnyOrderLoadsInOrder) {
  constexpr int kRows = 150000;
  std::string text(kHeader);
  // Times run down from 75000 to 0. Dividing by 2 gives 1 to 74999 twice each, so the reversed
  // file holds ties as well.
  for (int i = kRows; i > 0; --i) text += "ZERO AT " + std::to_string(i / 2) + "\r\r\n";
  WriteFileBytes(dir.File("LONG.EVT"), text);
  channel.event_file = "LONG.EVT";
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(ReadEventFile(channel, dir.path(), host));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_EQ(channel.events.size(), static_cast<size_t>(kRows));
  EXPECT_TRUE(
      std::is_sorted(channel.events.begin(), channel.events.end(),
                     [](const EventEntry& a, const EventEntry& b) { return a.time < b.time; }));
  EXPECT_EQ(channel.events.front().time, 0);
  EXPECT_EQ(channel.events.back().time, kRows / 2);
}

// A file that is there but cannot be read says why, rather than that it
// cannot be found. (FIFOs and devices: see the program's own tests, which
// run it under a time limit.)
TEST_F(EventFileTest, UnreadableFilesSayWhy) {
  std::filesystem::create_directory(dir.File("FOLDER.EVT"));
  const std::pair<std::string, std::string> cases[] = {
      {dir.File("FOLDER.EVT"), std::string(std::strerror(EISDIR)) + "\n" + dir.File("FOLDER.EVT")},
      {dir.File("NONE.EVT"), "Can't find event file " + dir.File("NONE.EVT")},
  };
  for (const auto& [path, notice] : cases) {
    // Drops the notices of the case before, so that the comparison sees exactly this one.
    host.Clear();
    channel.event_file = path;
    EXPECT_FALSE(ReadEventFile(channel, "", host));
    EXPECT_EQ(Notices(), std::vector<std::string>{notice});
  }
}

}  // namespace
}  // namespace corv
