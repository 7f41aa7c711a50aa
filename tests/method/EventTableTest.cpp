/*
 * Tests the event table in memory: inserting rows in time order, running the due ones against a
 * channel, and turning rows into list and print text. StartRun points channel.next_event at the
 * first row, and Execute walks on from there until a row is not yet due. Effects show up in three
 * places: fields of the channel, calls recorded by actions (relays, pumps, autosampler scripts)
 * and calls recorded by host (documents and sounds). Rows go in before StartRun, because it sets
 * the cursor from the table as it is then.
 */
#include "method/EventTable.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "core/Channel.h"
#include "platform/HeadlessHost.h"

namespace corv {
namespace {

using Call = RecordingEventActions::Call;
using CallKind = RecordingEventActions::Kind;

EventEntry Row(int32_t kind, int32_t time, std::string_view text = {}) {
  EventEntry e;
  e.kind = kind;
  e.time = time;
  e.text = text;
  return e;
}

EventEntry PumpRow(int32_t kind, int32_t time, uint32_t pump) {
  EventEntry e = Row(kind, time);
  e.pump = pump;
  return e;
}

// The texts of the rows in table order (each row carries its name as text).
std::vector<std::string> Texts(const Channel& channel) {
  std::vector<std::string> out;
  for (const auto& e : channel.events) out.push_back(e.text.str());
  return out;
}

class EventTableTest : public ::testing::Test {
 protected:
  EventTableTest() {
    InitializeChannel(channel, 0);
    host.set_unattended(true);
  }

  // ASSERT_TRUE leaves only this helper, not the test that called it, so a failed insert is
  // reported and the test goes on.
  void Add(const EventEntry& e) { ASSERT_TRUE(InsertEvent(channel, e)); }
  void StartRun() {
    channel.next_event = channel.events.empty() ? nullptr : &channel.events.front();
  }
  void Execute(int32_t now) { ExecuteDueEvents(channel, now, actions, host); }

  Channel channel;
  RecordingEventActions actions;
  HeadlessHost host;
};

TEST_F(EventTableTest, InsertKeepsTimeOrderAndEqualTimesInInsertionOrder) {
  for (const auto& [time, name] : std::vector<std::pair<int32_t, std::string>>{
           {500, "c"}, {100, "a"}, {500, "d"}, {300, "b"}, {100, "a2"}, {900, "e"}, {0, "z"}}) {
    Add(Row(kEventZero, time, name));
  }
  EXPECT_EQ(Texts(channel), (std::vector<std::string>{"z", "a", "a2", "b", "c", "d", "e"}));
}

// Many rows at once land exactly where one-by-one insertion puts them: on
// an empty table, on one in time order, and on one Shift has disordered.
TEST_F(EventTableTest, InsertingManyRowsGivesTheOrderOfInsertingEachOne) {
  std::vector<EventEntry> rows;
  uint32_t seed = 12345;
  for (int i = 0; i < 500; ++i) {
    // A fixed seed keeps the rows the same in every run, and unsigned arithmetic wraps without
    // undefined behaviour. Times fall in -5 to 34, so 500 rows share at most 40 times and ties are
    // common; the names r0, r1 and so on expose any change in their order.
    seed = seed * 1103515245 + 12345;
    rows.push_back(
        Row(kEventZero, static_cast<int32_t>((seed >> 16) % 40) - 5, "r" + std::to_string(i)));
  }
  const std::vector<std::vector<EventEntry>> tables = {
      {},
      {Row(kEventZero, 3, "t1"), Row(kEventZero, 3, "t2"), Row(kEventZero, 20, "t3")},
      {Row(kEventZero, 30, "s1"), Row(kEventZero, 2, "s2"), Row(kEventZero, 10, "s3")},  // shifted
  };
  for (const auto& table : tables) {
    Channel one_by_one, at_once;
    for (const EventEntry& e : table) {
      // push_back goes round InsertEvent, so that the third table keeps its order of 30, 2, 10.
      one_by_one.events.push_back(e);
      at_once.events.push_back(e);
    }
    for (const EventEntry& e : rows) ASSERT_TRUE(InsertEvent(one_by_one, e));
    InsertEvents(at_once, std::list<EventEntry>(rows.begin(), rows.end()));
    EXPECT_EQ(Texts(at_once), Texts(one_by_one));
  }
}

TEST_F(EventTableTest, MembershipIsByRowOfTheCurrentTable) {
  Add(Row(kEventZero, 100));
  Channel other;
  // The other row has the same kind and time, so its address is what tells the two apart.
  InsertEvent(other, Row(kEventZero, 100));
  const EventEntry* row = &channel.events.front();
  EXPECT_TRUE(IsEventInTable(channel, row));
  EXPECT_FALSE(IsEventInTable(channel, &other.events.front()));
  EXPECT_FALSE(IsEventInTable(channel, nullptr));
  ClearEvents(channel);
  EXPECT_TRUE(channel.events.empty());
  // row no longer points to a live element here, so the check has to compare addresses and must
  // not read the row.
  EXPECT_FALSE(IsEventInTable(channel, row));
}

TEST_F(EventTableTest, EventsAtEqualTimesRunInOneCallInFileOrder) {
  Add(Row(kRelayOnA + 2, 0));  // at run start
  Add(Row(kRelayOnA + 0, 1000));
  Add(Row(kRelayOffA + 0, 1000));
  Add(Row(kRelayOnA + 7, 2000));
  StartRun();

  Execute(0);  // run start, before the first reading
  EXPECT_EQ(actions.calls(), (std::vector<Call>{{CallKind::Relay, 2, true, {}},
                                                {CallKind::RefreshRelayWindow, 0, false, {}}}));
  actions.Clear();
  Execute(999);
  EXPECT_TRUE(actions.calls().empty());
  // Both rows at 1000 are due by 1500 and run in this one call, ON before OFF, each with its own
  // window refresh. The row at 2000 is not due and becomes the next event.
  Execute(1500);
  EXPECT_EQ(actions.calls(), (std::vector<Call>{{CallKind::Relay, 0, true, {}},
                                                {CallKind::RefreshRelayWindow, 0, false, {}},
                                                {CallKind::Relay, 0, false, {}},
                                                {CallKind::RefreshRelayWindow, 0, false, {}}}));
  EXPECT_EQ(channel.next_event, &channel.events.back());
  actions.Clear();
  Execute(5000);
  EXPECT_EQ(actions.calls().size(), 2u);
  EXPECT_EQ(channel.next_event, nullptr);
  Execute(6000);  // nothing left
  EXPECT_EQ(actions.calls().size(), 2u);
}

TEST_F(EventTableTest, ShiftedRowRunsNoEarlierThanTheRowBeforeIt) {
  Add(Row(kEventDataZero, 100));
  Add(Row(kEventReverse, 200));
  Add(Row(kEventDataNormal, 300));
  // A negative shift of the last row leaves it behind a later row.
  channel.events.back().time = 50;
  // The table now reads 100, 200, 50 and is not sorted again. Execution stops at the first row
  // that is not due, so at 60 the row at 100 holds back the one at 50; at 200 the last two run
  // together.
  StartRun();
  Execute(60);
  EXPECT_EQ(channel.output_muted, 0);  // the 100 row is not due, so the 50 row waits
  Execute(150);
  EXPECT_EQ(channel.output_muted, 1);
  Execute(200);
  EXPECT_EQ(channel.inverted, 1);
  EXPECT_EQ(channel.output_muted, 0);  // 50 ran right after 200
}

TEST_F(EventTableTest, ReplacedTableStopsExecutionForTheRestOfTheRun) {
  Add(Row(kEventReverse, 100));
  Add(Row(kEventReverse, 200));
  StartRun();
  Execute(100);
  EXPECT_EQ(channel.inverted, 1);

  std::list<EventEntry> replacement;
  replacement.push_back(Row(kEventReverse, 150));
  channel.events.swap(replacement);  // the dialog replaced the table; the cursor is stale
  // The cursor still points to the old row at 200, which swap moved into replacement, so it is
  // alive but not in the channel's table. Execute drops the cursor instead of starting on the row
  // at 150; running either row alone would flip inverted back to 0.
  Execute(1000);
  EXPECT_EQ(channel.inverted, 1);
  EXPECT_EQ(channel.next_event, nullptr);
}

TEST_F(EventTableTest, ZeroSubtractsTheLastReading) {
  struct Case {
    int32_t absorbance_mode, last_value, last_raw_value, zero_offset, expected;
  };
  // The new offset is the old one less the reading: 10 - 250 = -240, or 10 - 900 = -890 from the
  // raw value. In the last case 5 + 2147483647 is past the 32-bit range and stops at 2147483647.
  for (const Case& c : std::vector<Case>{
           {0, 250, 900, 10, -240},
           {1, 250, 900, 10, -890},             // absorbance works on the transmitted signal
           {0, -2147483647, 0, 5, 2147483647},  // saturates instead of wrapping
       }) {
    // Without this the zero rows of earlier cases would run again and subtract the reading more
    // than once.
    ClearEvents(channel);
    channel.absorbance_mode = c.absorbance_mode;
    channel.last_value = c.last_value;
    channel.last_raw_value = c.last_raw_value;
    channel.zero_offset = c.zero_offset;
    Add(Row(kEventZero, 0));
    StartRun();
    Execute(0);
    EXPECT_EQ(channel.zero_offset, c.expected) << c.absorbance_mode << " " << c.last_value;
  }
}

TEST_F(EventTableTest, ChannelStateEvents) {
  channel.absorbance = 0.25;
  channel.absorbance_reference = 1.0;
  for (int32_t kind : {kEventZero100, kEventAbsorbanceOn, kEventDataZero, kEventReverse}) {
    Add(Row(kind, 100));
  }
  // Reverse toggles, so the second one brings inverted back to 0; the other two kinds undo their
  // partners at 100.
  for (int32_t kind : {kEventAbsorbanceOff, kEventDataNormal, kEventReverse}) Add(Row(kind, 200));
  StartRun();

  Execute(100);
  EXPECT_DOUBLE_EQ(channel.absorbance_reference, 0.75);
  EXPECT_EQ(channel.absorbance_mode, 1);
  EXPECT_EQ(channel.output_muted, 1);
  EXPECT_EQ(channel.inverted, 1);
  Execute(200);
  EXPECT_EQ(channel.absorbance_mode, 0);
  EXPECT_EQ(channel.output_muted, 0);
  EXPECT_EQ(channel.inverted, 0);
  EXPECT_TRUE(actions.calls().empty());
}

TEST_F(EventTableTest, PumpsAutosamplerCommandsAndSounds) {
  // Pumps 1 and 6 are the ends of the accepted range: 0, 7 and 4294967295, which a file can give
  // as -1, leave no call.
  for (uint32_t pump : {0u, 1u, 6u, 7u, 4294967295u}) Add(PumpRow(kEventPumpStart, 10, pump));
  Add(PumpRow(kEventPumpStop, 10, 3));
  Add(Row(kEventAutosamplerControl, 10, "INJECT\r\nWAIT"));
  Add(Row(kEventDosCommand, 10, "/opt/lab/report run.txt"));
  Add(Row(kEventSound, 10, "done.wav"));
  Add(Row(kEventSound, 10, ""));
  for (int32_t kind = kEventIntegAuto; kind <= kEventIntegInhibit; ++kind) Add(Row(kind, 10));
  StartRun();
  Execute(10);

  EXPECT_EQ(actions.calls(),
            (std::vector<Call>{{CallKind::Pump, 1, true, {}},
                               {CallKind::Pump, 6, true, {}},
                               {CallKind::Pump, 3, false, {}},
                               {CallKind::AutosamplerScript, 0, false, "INJECT\r\nWAIT"}}));
  // The command goes to the desktop as one name, never through a shell line.
  const auto opened = host.CallsOf(HostCallKind::OpenDocument);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].text, "/opt/lab/report run.txt");
  EXPECT_TRUE(host.CallsOf(HostCallKind::StartProgram).empty());
  const auto sounds = host.CallsOf(HostCallKind::PlaySound);
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].text, "done.wav");
  EXPECT_EQ(sounds[1].text, "");  // the warning beep
}

TEST(EventTextTest, KindNamesCoverEveryKind) {
  EXPECT_EQ(EventKindName(kRelayOnA), "A ON");
  EXPECT_EQ(EventKindName(kRelayOffH), "H OFF");
  EXPECT_EQ(EventKindName(kEventIntegTrailHoriz), "INTEG TRAIL HORIZ");
  EXPECT_EQ(EventKindName(kEventIntegInhibit), "INTEG INHIBIT");
  EXPECT_EQ(EventKindMessage(kEventIntegImmediate), 153);
  // Names for display differ from the words in a file, where this kind is INTEG IMMEDIATE and the
  // next one ZERO100, so one cannot stand in for the other.
  EXPECT_EQ(EventKindName(kEventIntegImmediate), "INTEG BASED IMMEDIATE");
  EXPECT_EQ(EventKindName(kEventZero100), "ZERO 100");
  EXPECT_EQ(EventKindName(kEventAutosamplerControl), "AUTOSAMPLER CONTROL");
  EXPECT_EQ(EventKindName(-1), "");
  EXPECT_EQ(EventKindName(kEventKindCount), "");
  for (int32_t kind = 0; kind < kEventKindCount; ++kind) {
    EXPECT_NE(EventKindMessage(kind), 0) << kind;
    EXPECT_NE(EventKindName(kind).rfind("Message ", 0), 0u) << kind;  // a real text
  }
}

TEST(EventTextTest, ListLinesAndPrintParameters) {
  EventEntry sensitivity = Row(kEventPeakSensitivity, 1500);
  sensitivity.value = 87.456;
  struct Case {
    EventEntry row;
    std::string relay_name;
    std::string list_line;
    std::string print_parameter;
  };
  // List times are seconds with three decimals, padded to 8 characters. Print texts for sounds and
  // commands are 15 wide, so done.wav gains 7 blanks and the long command is cut. An empty relay
  // name vanishes from the list line but leaves () in print. The separator passed below reaches
  // the print text alone: 87.456 is 87.46 in the list and 87,46 in print.
  const std::vector<Case> cases = {
      {Row(kRelayOnA + 1, 250), "Valve", "   0.250\tB ON (Valve)", "(Valve)"},
      {Row(kRelayOffA + 1, 250), "", "   0.250\tB OFF ", "()"},
      {sensitivity, "", "   1.500\tPEAK SENSITIVITY 87.46", "87,46"},
      {PumpRow(kEventPumpStart, 12345, 2), "", "  12.345\tPUMP START 2", "2"},
      {Row(kEventSound, 60000, "done.wav"), "", "  60.000\tSOUND done.wav", "done.wav       "},
      {Row(kEventDosCommand, 0, "/opt/lab/a-very-long-command"), "",
       "   0.000\tDOS COMMAND /opt/lab/a-very-long-command", "/opt/lab/a-very"},
      {Row(kEventZero, -500), "", "  -0.500\tZERO ", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EventListLine(c.row, c.relay_name), c.list_line);
    EXPECT_EQ(EventParameterText(c.row, c.relay_name, EventTextStyle::Print, ','),
              c.print_parameter);
  }
  EXPECT_EQ(EventTimeText(1234, ','), "1,234");
}

TEST(EventTextTest, RelayNamesAreChannelOnesWhateverTheTable) {
  ChannelTable channels;
  channels[0].event_descriptions[3] = "Column valve";
  channels[4].event_descriptions[3] = "ignored";
  // D OFF looks up entry 3, counted from relay A, in the first channel; a row that is no relay
  // gets an empty name.
  EXPECT_EQ(EventRelayName(channels, Row(kRelayOffA + 3, 0)), "Column valve");
  EXPECT_EQ(EventRelayName(channels, Row(kEventZero, 0)), "");
}

}  // namespace
}  // namespace corv
