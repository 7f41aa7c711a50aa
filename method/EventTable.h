#pragma once
// A channel's event table: the time-ordered actions of a run (relays, zeroing,
// polarity, absorbance, commands, sounds, pumps, autosampler scripts) and the
// integration events that the integration engine applies when it reaches
// their time in the data.
//
// The table is `Channel::events`. Rows are list nodes, so their addresses
// stay valid while other rows come and go; the run-time cursor
// `Channel::next_event` is such an address and is only ever dereferenced
// after IsEventInTable has found it in the current table.

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "core/Channel.h"
#include "core/EventEntry.h"

namespace corv {

class Host;

// Copies `entry` into a new row placed after every row whose time is less
// than or equal to its own, so rows of equal time keep the order in which
// they were added. False when memory runs out (the table is unchanged).
bool InsertEvent(Channel& channel, const EventEntry& entry);

// Inserts `rows`, taken in their order, as InsertEvent would one by one,
// but in O(n log n) for all of them: a file of many rows loads as fast in
// any order. (A table that Shift has left out of time order gets them one by
// one, exactly as InsertEvent places them.) Allocates nothing.
void InsertEvents(Channel& channel, std::list<EventEntry> rows);

// Removes every row. The run-time cursor is cleared too: no further event of
// a running run is executed from a table that has been emptied.
void ClearEvents(Channel& channel);

// Whether `row` is one of the rows of the channel's current table. Compares
// addresses only; `row` is never dereferenced, so a stale cursor is safe.
bool IsEventInTable(const Channel& channel, const EventEntry* row);

// What the acquisition-time events ask of the subsystems that own relays,
// pumps and the autosampler link.
class EventActions {
 public:
  virtual ~EventActions() = default;
  // Relays are shared by all channels: `relay` 0..7 is A..H.
  virtual void SetRelay(int relay, bool on) = 0;
  virtual void RefreshRelayWindow() = 0;
  // `pump` 1..6; the caller has checked the range.
  virtual void Pump(int pump, bool start) = 0;
  // The autosampler link sends the script when its port is open.
  virtual void SendAutosamplerScript(const std::string& script) = 0;
};

// Records every call in order; for tests and for runs without hardware.
class RecordingEventActions : public EventActions {
 public:
  enum class Kind { Relay, RefreshRelayWindow, Pump, AutosamplerScript };
  struct Call {
    Kind kind;
    int number = 0;   // relay 0..7 or pump 1..6
    bool on = false;  // relay on, pump start
    std::string text;
    bool operator==(const Call&) const = default;
  };

  void SetRelay(int relay, bool on) override;
  void RefreshRelayWindow() override;
  void Pump(int pump, bool start) override;
  void SendAutosamplerScript(const std::string& script) override;

  const std::vector<Call>& calls() const { return calls_; }
  void Clear() { calls_.clear(); }

 private:
  std::vector<Call> calls_;
};

// Executes, in table order, the rows from the cursor on whose time is at or
// before `now` (milli-minutes since run start), advancing the cursor past
// each. Stops at the first row later than `now`, so a row with an earlier
// time placed after a later one runs no earlier than that one. When the
// cursor is no longer in the table (the table was replaced during the run)
// it is cleared and nothing more of this run is executed. Run start sets the
// cursor to the first row and calls this with `now` = 0.
//
// Shell commands are handed to Host::OpenDocument as one name (the desktop's
// default action for it; never through a shell command line); sounds go to
// Host::PlaySound, an empty name giving the warning beep.
void ExecuteDueEvents(Channel& channel, int32_t now, EventActions& actions, Host& host);

// Texts for event lists, the printed table and the dialogs.

// Number of the message that names `kind`; 0 for kinds outside 0..42.
int EventKindMessage(int32_t kind);
// The name of `kind` ("A ON", "ZERO", "PUMP START"...); empty when unknown.
std::string EventKindName(int32_t kind);

// The user name of the relay a relay event switches. The relays are shared,
// so their names are always channel 1's descriptions, whatever the table's
// channel. Empty for other kinds.
std::string_view EventRelayName(const ChannelTable& channels, const EventEntry& row);

// Lists show a relay's name only when it has one and texts whole; print shows
// "(name)" always and texts cut or padded to 15 characters.
enum class EventTextStyle { List, Print };

// The parameter shown after the kind's name: "%.2f" for sensitivities, "%d"
// for pumps, the text for command, sound and script, "(name)" for relays;
// empty for kinds without a parameter. `decimal_point` is the separator of
// the user's locale where the display asks for it.
std::string EventParameterText(const EventEntry& row, std::string_view relay_name,
                               EventTextStyle style, char decimal_point = '.');

// The time in minutes with three decimals ("%.3f").
std::string EventTimeText(int32_t time, char decimal_point = '.');

// One line of the events dialog's list: "%8.3f\t%s " (minutes, tab, kind
// name, blank) and the parameter in list style.
std::string EventListLine(const EventEntry& row, std::string_view relay_name);

}  // namespace corv
