/*
 * Keeps a channel's timed rows in order, carries them out as a run's clock advances, and turns
 * them into display text. Insertion places each row by time; ExecuteDueEvents then walks forward
 * from channel.next_event, changing channel state directly and passing relay, pump, autosampler
 * and desktop work to EventActions or Host. The cursor is a node address that is looked up in the
 * table before use, so inserting rows leaves it valid. The text functions change nothing, and
 * EventListLine joins what the others produce.
 */
#include "method/EventTable.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <new>

#include "core/Messages.h"
#include "core/NumberText.h"
#include "platform/Host.h"

namespace corv {

namespace {

constexpr uint32_t kFirstPump = 1;
constexpr uint32_t kLastPump = 6;
constexpr size_t kPrintTextWidth = 15;

// Searches by address, not content, because two rows may hold equal values; gives end() when the
// address is not in the table.
std::list<EventEntry>::iterator FindRow(Channel& channel, const EventEntry* row) {
  return std::find_if(channel.events.begin(), channel.events.end(),
                      [row](const EventEntry& e) { return &e == row; });
}

// Subtracts in 64 bits, where two int32_t values cannot overflow, then clamps: INT32_MIN minus 1
// stays INT32_MIN.
int32_t SaturatedDifference(int32_t a, int32_t b) {
  const int64_t d = int64_t{a} - int64_t{b};
  return static_cast<int32_t>(std::clamp<int64_t>(d, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Readings from now on start from 0. In absorbance mode the offset works on
// the transmitted signal, which is `last_raw_value`.
void ZeroChannel(Channel& channel) {
  const int32_t reading = channel.absorbance_mode ? channel.last_raw_value : channel.last_value;
  // Subtracts from the old offset rather than replacing it, so repeated zeroing adds up: offset 20
  // with a reading of 120 becomes -100.
  channel.zero_offset = SaturatedDifference(channel.zero_offset, reading);
}

// The present absorbance reads 0 (100 % transmittance).
void ZeroAbsorbance(Channel& channel) {
  channel.absorbance_reference -= channel.absorbance;
}

void SwitchPump(const EventEntry& row, EventActions& actions) {
  // Rows naming a pump outside 1..6 are skipped silently; this is the range check that
  // EventActions::Pump relies on.
  if (row.pump < kFirstPump || row.pump > kLastPump) return;
  actions.Pump(static_cast<int>(row.pump), row.kind == kEventPumpStart);
}

void PerformAction(Channel& channel, const EventEntry& row, EventActions& actions, Host& host) {
  if (IsRelayEvent(row.kind)) {
    // The on/off test works only while the on-kinds are numbered below the off-kinds.
    actions.SetRelay(RelayOfEvent(row.kind), row.kind <= kRelayOnH);
    actions.RefreshRelayWindow();
    return;
  }
  switch (row.kind) {
    case kEventZero:
      ZeroChannel(channel);
      break;
    case kEventReverse:
      channel.inverted = !channel.inverted;
      break;
    case kEventDosCommand:
      // The outcome is ignored: a run never waits for or fails on a command.
      if (!row.text.empty()) host.OpenDocument(row.text.str());
      break;
    case kEventSound:
      host.PlaySound(row.text.str());
      break;
    case kEventZero100:
      ZeroAbsorbance(channel);
      break;
    case kEventAbsorbanceOn:
    case kEventAbsorbanceOff:
      channel.absorbance_mode = row.kind == kEventAbsorbanceOn;
      break;
    case kEventDataZero:
    case kEventDataNormal:
      channel.output_muted = row.kind == kEventDataZero;
      break;
    case kEventPumpStart:
    case kEventPumpStop:
      SwitchPump(row, actions);
      break;
    case kEventAutosamplerControl:
      actions.SendAutosamplerScript(row.text.str());
      break;
    default:
      break;  // integration events act on the data, not on the run
  }
}

// Text cut or padded to `width` UTF-16 units ("%-15.15s").
std::string FixedWidthText(std::string_view text, size_t width) {
  // Counts UTF-16 units, not bytes, so a two-byte UTF-8 letter takes one place. The min keeps the
  // unsigned subtraction from wrapping; "abc" at width 15 gains 12 blanks.
  std::string out(CutToUtf16Units(text, width));
  out.append(width - std::min(width, Utf16Length(out)), ' ');
  return out;
}

std::string WithDecimalPoint(std::string text, char decimal_point) {
  std::replace(text.begin(), text.end(), '.', decimal_point);
  return text;
}

}  // namespace

bool InsertEvent(Channel& channel, const EventEntry& entry) {
  auto& rows = channel.events;
  // Searching from the back finds the last row not later than the entry, and base() is the
  // position just after it. With times 0, 100, 100, 200 an entry at 100 goes before 200; when no
  // row qualifies, base() is begin() and the entry goes first.
  const auto after = std::find_if(rows.rbegin(), rows.rend(),
                                  [&](const EventEntry& e) { return e.time <= entry.time; });
  try {
    rows.insert(after.base(), entry);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void InsertEvents(Channel& channel, std::list<EventEntry> rows) {
  auto& table = channel.events;
  const auto earlier = [](const EventEntry& a, const EventEntry& b) { return a.time < b.time; };
  // merge needs both lists sorted, so an unsorted table takes the row-by-row path.
  if (!std::is_sorted(table.begin(), table.end(), earlier)) {
    while (!rows.empty()) {
      const auto after = std::find_if(table.rbegin(), table.rend(), [&](const EventEntry& e) {
        return e.time <= rows.front().time;
      });
      // splice moves the node itself, so nothing is copied and rows shrinks by one each time,
      // which ends the loop.
      table.splice(after.base(), rows, rows.begin());
    }
    return;
  }
  // Both sorts are stable and merge puts the table's rows before new rows of
  // the same time: the order InsertEvent gives.
  rows.sort(earlier);
  table.merge(rows, earlier);
}

void ClearEvents(Channel& channel) {
  channel.events.clear();
  channel.next_event = nullptr;
}

bool IsEventInTable(const Channel& channel, const EventEntry* row) {
  if (row == nullptr) return false;
  return std::any_of(channel.events.begin(), channel.events.end(),
                     [row](const EventEntry& e) { return &e == row; });
}

void ExecuteDueEvents(Channel& channel, int32_t now, EventActions& actions, Host& host) {
  while (channel.next_event != nullptr) {
    // Looked up again on every pass, so the cursor is known to be in the table before its row is
    // read, even after an action has run.
    const auto row = FindRow(channel, channel.next_event);
    if (row == channel.events.end()) {
      channel.next_event = nullptr;
      return;
    }
    if (row->time > now) return;
    const auto next = std::next(row);
    // The cursor moves on before the action runs and becomes null after the last row, as end() has
    // no row to point to. For times 0, 500, 500, 900 and now = 500, three rows run and the cursor
    // rests on 900.
    channel.next_event = next == channel.events.end() ? nullptr : &*next;
    PerformAction(channel, *row, actions, host);
  }
}

void RecordingEventActions::SetRelay(int relay, bool on) {
  calls_.push_back({Kind::Relay, relay, on, {}});
}
void RecordingEventActions::RefreshRelayWindow() {
  calls_.push_back({Kind::RefreshRelayWindow, 0, false, {}});
}
void RecordingEventActions::Pump(int pump, bool start) {
  calls_.push_back({Kind::Pump, pump, start, {}});
}
void RecordingEventActions::SendAutosamplerScript(const std::string& script) {
  calls_.push_back({Kind::AutosamplerScript, 0, false, script});
}

int EventKindMessage(int32_t kind) {
  // Adds the kind itself, which relies on kRelayOnA being 0; the off-kinds subtract their first
  // value instead.
  if (kind >= kRelayOnA && kind <= kRelayOnH) return msg::kEventNameRelayOnA + kind;
  if (kind >= kRelayOffA && kind <= kRelayOffH) return msg::kEventNameRelayOffA + kind - kRelayOffA;
  // Kinds named here return before the range arithmetic below, so they keep their own message
  // whatever their number.
  switch (kind) {
    case kEventIntegImmediate:
      return msg::kEventNameZero + 12;  // 153 "INTEG BASED IMMEDIATE"
    case kEventIntegInhibit:
      return msg::kEventNameZero + 13;  // 154 "INTEG INHIBIT"
    case kEventDosCommand:
      return msg::kEventNameZero + 14;  // 155
    case kEventIntegRubberBand:
      return msg::kEventNameRubberBand;
    case kEventSound:
      return msg::kEventNameSound;
    case kEventZero100:
      return msg::kEventNameZero100;
    case kEventAbsorbanceOn:
      return msg::kEventNameAbsorbanceOn;
    case kEventAbsorbanceOff:
      return msg::kEventNameAbsorbanceOff;
    case kEventIntegZero:
      return msg::kEventNameIntegZero;
    case kEventDataZero:
      return msg::kEventNameDataZero;
    case kEventDataNormal:
      return msg::kEventNameDataNormal;
    case kEventIntegRubberBandStop:
      return msg::kEventNameRubberBandStop;
    case kEventPumpStart:
      return msg::kEventNamePumpStart;
    case kEventPumpStop:
      return msg::kEventNamePumpStop;
    case kEventAutosamplerControl:
      return msg::kEventNameAutosampler;
    default:
      break;
  }
  // ZERO .. INTEG TRAIL HORIZ are numbered in kind order from 141.
  if (kind >= kEventZero && kind <= kEventIntegTrailHoriz) {
    return msg::kEventNameZero + kind - kEventZero;
  }
  return 0;
}

std::string EventKindName(int32_t kind) {
  const int number = EventKindMessage(kind);
  return number == 0 ? std::string() : LookupString(number);
}

std::string_view EventRelayName(const ChannelTable& channels, const EventEntry& row) {
  if (!IsRelayEvent(row.kind)) return {};
  return channels[0].event_descriptions[static_cast<size_t>(RelayOfEvent(row.kind))];
}

std::string EventParameterText(const EventEntry& row, std::string_view relay_name,
                               EventTextStyle style, char decimal_point) {
  if (IsRelayEvent(row.kind)) {
    // Only the list drops an empty name; in print it falls through and yields "()".
    if (style == EventTextStyle::List && relay_name.empty()) return {};
    std::string out = "(";
    out.append(relay_name);
    out += ')';
    return out;
  }
  if (IsSensitivityEvent(row.kind)) {
    return WithDecimalPoint(FormatFixed(row.value, 2), decimal_point);
  }
  if (IsPumpEvent(row.kind)) {
    // "%d" of the unsigned field, as the list always showed it.
    return std::to_string(static_cast<int32_t>(row.pump));
  }
  if (IsTextEvent(row.kind)) {
    if (style == EventTextStyle::Print) return FixedWidthText(row.text, kPrintTextWidth);
    return row.text.str();
  }
  return {};
}

std::string EventTimeText(int32_t time, char decimal_point) {
  // Dividing by 1000.0 keeps the fraction: 1500 gives "1.500", or "1,500" with a comma as
  // separator.
  return WithDecimalPoint(FormatFixed(time / 1000.0, 3), decimal_point);
}

std::string EventListLine(const EventEntry& row, std::string_view relay_name) {
  const std::string time = EventTimeText(row.time);
  // The size test guards the unsigned subtraction. "1.500" gets three leading blanks; a text of
  // eight or more characters stays whole.
  std::string line(time.size() < 8 ? 8 - time.size() : 0, ' ');  // "%8.3f"
  line += time;
  line += '\t';
  line += EventKindName(row.kind);
  line += ' ';
  line += EventParameterText(row, relay_name, EventTextStyle::List);
  return line;
}

}  // namespace corv
