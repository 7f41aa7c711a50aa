#include "ui/EventDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "integration/IntegrationParameters.h"
#include "integration/ManualHistory.h"
#include "method/EventFile.h"
#include "method/EventTable.h"
#include "station/Station.h"
#include "ui/DialogRegistry.h"
#include "ui/Printing.h"
#include "ui/RecordDialogParts.h"
#include "ui/RecordDialogs.h"
#include "ui/RecordTexts.h"
#include "ui/ValueFields.h"

namespace corv::ui {

using namespace parts;

namespace {

// The other kinds use their own numbers as ids, so an id of 100 or more means a relay: 103 is
// relay D. Kind numbers must therefore stay below 100.
constexpr int kRelayIdBase = 100;  // button-group ids of the relay radios
// Taken from the record's own type, so the length limit of the sound and command fields follows
// when that type changes.
constexpr int kTextMax = static_cast<int>(decltype(EventEntry::text)::kCapacity);

// Adds in 64 bits and then clamps, because overflow of a signed 32-bit sum is undefined.
// 2147483600 + 100 gives 2147483647 instead of a wrapped, negative time.
int32_t AddClamped(int32_t a, int32_t b) {
  const int64_t sum = int64_t{a} + b;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Relay 2 with the name Valve gives "C (Valve)", and without a name just "C".
QString RelayLabel(int relay, std::string_view name) {
  const QString letter(QChar('A' + relay));
  return name.empty() ? letter : letter + " (" + Q(name) + ")";
}

}  // namespace

// ---------------------------------------------------------------- one row

EventDialog::EventDialog(const EventEntry& entry,
                         const std::array<FixedText<26>, kRelayCount>& relay_names,
                         char decimal_point, QWidget* parent)
    : QDialog(parent),
      entry_(entry),
      decimal_point_(decimal_point),
      time_(Field(this, "time", 1000)),
      kinds_(new QButtonGroup(this)),
      on_(new QCheckBox(T(text::kRelayOn), this)),
      value_(Field(this, "value", 1001)),
      pump_(Field(this, "pump", 1002)),
      sound_(Field(this, "sound", 1003, kTextMax)),
      browse_(Button(this, text::kBrowse, 1004)),
      command_(Field(this, "command", 1005, kTextMax)),
      script_(new QPlainTextEdit(this)) {
  setWindowTitle(T(text::kEventDetails));
  auto* layout = new QVBoxLayout(this);
  auto* time_row = new QHBoxLayout;
  time_row->addWidget(new QLabel(T(text::kTimeMinutes), this));
  // Times are whole thousandths of a minute: 1500 shows as 1.500, with `decimal_point` as the
  // separator.
  time_->setText(Q(MinutesText(entry.time, 3, decimal_point)));
  time_->setMaximumWidth(time_->fontMetrics().averageCharWidth() * 14);
  time_row->addWidget(time_);
  time_row->addStretch();
  layout->addLayout(time_row);

  auto* relays = new QGroupBox(T(text::kRelayEvents), this);
  auto* relay_grid = new QGridLayout(relays);
  // The relays fill rows of four: F, with r = 5, lands in row 1, column 1. One radio per letter is
  // enough because the On box below them tells on from off.
  for (int r = 0; r < kRelayCount; ++r) {
    auto* b = new QRadioButton(RelayLabel(r, relay_names[static_cast<size_t>(r)]), relays);
    b->setObjectName(QString("relay%1").arg(QChar('A' + r)));
    b->setProperty(kControlIdProperty, 1100 + r);
    kinds_->addButton(b, kRelayIdBase + r);
    relay_grid->addWidget(b, r / 4, r % 4);
  }
  on_->setObjectName("on");
  on_->setProperty(kControlIdProperty, 1108);
  relay_grid->addWidget(on_, 2, 0);
  layout->addWidget(relays);

  auto* others = new QGroupBox(T(text::kOtherEvents), this);
  auto* grid = new QGridLayout(others);
  int slot = 0;
  // The kinds after the last relay-off kind get a radio each, three to a row, with the kind's
  // number as id. `slot` counts from 0 so that the grid starts at the top whatever number the
  // first kind has.
  for (int32_t kind = kRelayOffH + 1; kind < kEventKindCount; ++kind, ++slot) {
    auto* b = new QRadioButton(Q(EventKindName(kind)), others);
    b->setObjectName(QString("kind%1").arg(kind));
    b->setProperty(kControlIdProperty, 1200 + kind);
    kinds_->addButton(b, kind);
    grid->addWidget(b, slot / 3, slot % 3);
  }
  layout->addWidget(others);

  auto* params = new QGridLayout;
  int row = 0;
  // Appends one labelled row and moves `row` on, so the order of the calls below is the order on
  // screen.
  const auto add = [&](int label, QWidget* w, QWidget* extra = nullptr) {
    params->addWidget(new QLabel(T(label), this), row, 0);
    params->addWidget(w, row, 1);
    if (extra != nullptr) params->addWidget(extra, row, 2);
    ++row;
  };
  add(text::kValue, value_);
  add(text::kPumpNumber, pump_);
  add(text::kSoundFile, sound_, browse_);
  add(text::kCommand, command_);
  script_->setObjectName("script");
  script_->setProperty(kControlIdProperty, 1006);
  script_->setMaximumHeight(script_->fontMetrics().lineSpacing() * 5);
  add(text::kScript, script_);
  layout->addLayout(params);
  layout->addWidget(OkCancel(this, [this] { accept(); }));

  value_->setText(Q(FieldText(entry.value, 2, decimal_point)));
  pump_->setText(QString::number(entry.pump));
  // The record has a single text for three kinds, so it goes into the field of the row's own kind
  // and the other two stay empty.
  if (entry.kind == kEventSound) sound_->setText(Q(entry.text.str()));
  if (entry.kind == kEventDosCommand) command_->setText(Q(entry.text.str()));
  if (entry.kind == kEventAutosamplerControl) script_->setPlainText(FromRecordLines(entry.text));
  connect(kinds_, &QButtonGroup::idClicked, this, [this] { KindChosen(); });
  connect(browse_, &QPushButton::clicked, this, [this] { BrowseSound(); });
  // Comes last because it checks a radio and enables fields that must all exist by now. An unknown
  // kind falls back to relay A on, so that some radio is checked.
  SelectKind(IsKnownEventKind(entry.kind) ? entry.kind : kRelayOnA);
}

// Splits a relay kind into its letter radio and the On box, which Entry() joins again. Relay-on
// kinds are numbered before relay-off ones, hence the <= test. A kind without a button leaves the
// choice as it was.
void EventDialog::SelectKind(int32_t kind) {
  if (IsRelayEvent(kind)) {
    kinds_->button(kRelayIdBase + RelayOfEvent(kind))->setChecked(true);
    on_->setChecked(kind <= kRelayOnH);
  } else if (QAbstractButton* b = kinds_->button(kind)) {
    b->setChecked(true);
  }
  // Called directly because idClicked is sent for a user's click, not for setChecked().
  KindChosen();
}

// Enables the parameter field of the checked kind and disables the others. A disabled field keeps
// its text, so switching to another kind and back loses nothing.
void EventDialog::KindChosen() {
  const int id = kinds_->checkedId();
  on_->setEnabled(id >= kRelayIdBase);
  value_->setEnabled(IsSensitivityEvent(id));
  pump_->setEnabled(IsPumpEvent(id));
  sound_->setEnabled(id == kEventSound);
  browse_->setEnabled(id == kEventSound);
  command_->setEnabled(id == kEventDosCommand);
  script_->setEnabled(id == kEventAutosamplerControl);
}

// The current text is the proposal. An empty reply means that no file was chosen, and the field
// then stays as it is.
void EventDialog::BrowseSound() {
  FileRequest r;
  r.title = LookupString(text::kSoundFile);
  r.filter = LookupString(text::kWaveFilter);
  r.extension = "WAV";
  r.proposed = S(sound_->text());
  const std::string chosen = AskRecordFile(this, r);
  if (!chosen.empty()) sound_->setText(Q(chosen));
}

// Starts from an empty row, so a parameter typed for another kind does not come along. Time, value
// and pump are loaded from the original row before the field is read, which is how an unreadable
// number keeps the old one.
EventEntry EventDialog::Entry() const {
  EventEntry e;
  e.time = entry_.time;
  ReadMinutes(S(time_->text()), decimal_point_, e.time);
  const int id = kinds_->checkedId();
  // Id 103 with the On box clear gives relay 3 and so kRelayOffA + 3, relay D off. A relay takes
  // no further parameter, hence the early return.
  if (id >= kRelayIdBase) {
    const int relay = id - kRelayIdBase;
    e.kind = on_->isChecked() ? kRelayOnA + relay : kRelayOffA + relay;
    return e;
  }
  e.kind = id;
  if (IsSensitivityEvent(id)) {
    e.value = entry_.value;
    ReadField(S(value_->text()), decimal_point_, e.value);
  } else if (IsPumpEvent(id)) {
    // Read as a signed number so that a negative entry can be raised to 0; converted straight to
    // unsigned, -1 would become 4294967295.
    int32_t pump = static_cast<int32_t>(entry_.pump);
    ReadField(S(pump_->text()), decimal_point_, pump);
    e.pump = static_cast<uint32_t>(std::max(pump, 0));
  } else if (id == kEventSound) {
    e.text = S(sound_->text());
  } else if (id == kEventDosCommand) {
    e.text = S(command_->text());
  } else if (id == kEventAutosamplerControl) {
    e.text = ToRecordLines(script_->toPlainText());
  }
  return e;
}

// ------------------------------------------------------------ relay names

EventDescribeDialog::EventDescribeDialog(const std::array<FixedText<26>, kRelayCount>& names,
                                         QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(T(text::kEventDescription));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // Field r is kept at index r of names_, which Store() relies on to write each text back to the
  // relay it came from.
  for (int r = 0; r < kRelayCount; ++r) {
    QLineEdit* f =
        Field(this, QString("name%1").arg(QChar('A' + r)).toLatin1().constData(), 1000 + r, 25);
    f->setText(Q(names[static_cast<size_t>(r)].str()));
    f->setMinimumWidth(f->fontMetrics().averageCharWidth() * 27);
    grid->addWidget(new QLabel(QString(QChar('A' + r)), this), r, 0);
    grid->addWidget(f, r, 1);
    names_[static_cast<size_t>(r)] = f;
  }
  layout->addLayout(grid);
  layout->addWidget(OkCancel(this, [this] { accept(); }));
}

// Copies the texts out only when the caller asks for it, so a cancelled dialog leaves the names
// untouched.
void EventDescribeDialog::Store(std::array<FixedText<26>, kRelayCount>& names) const {
  for (size_t r = 0; r < names.size(); ++r) names[r] = S(names_[r]->text());
}

// ------------------------------------------------------------------ shift

int32_t& LastEventShift() {
  // One value for the whole program: the amount carries over between dialogs and channels until
  // the program ends.
  static int32_t amount = 0;
  return amount;
}

EventShiftDialog::EventShiftDialog(int32_t amount_mm, char decimal_point, QWidget* parent)
    : QDialog(parent),
      offered_(amount_mm),
      decimal_point_(decimal_point),
      amount_(Field(this, "amount", 1000)) {
  setWindowTitle(T(text::kShiftEvents));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(T(text::kShiftBy), this));
  auto* row = new QHBoxLayout;
  amount_->setText(Q(MinutesText(amount_mm, 3, decimal_point)));
  row->addWidget(amount_);
  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(0);
  for (const auto& [arrow, tenths, id] :
       {std::tuple{Qt::UpArrow, 1, 1001}, std::tuple{Qt::DownArrow, -1, 1002}}) {
    auto* b = new QToolButton(this);
    b->setArrowType(arrow);
    b->setProperty(kControlIdProperty, id);
    // A held arrow keeps sending clicks, and each of them runs Step() once more.
    b->setAutoRepeat(true);
    b->setFixedHeight(amount_->sizeHint().height() / 2);
    // The step is captured by value, as the loop variables are gone by the time a click comes.
    connect(b, &QToolButton::clicked, this, [this, t = tenths] { Step(t); });
    arrows->addWidget(b);
  }
  row->addLayout(arrows);
  row->addWidget(new QLabel(T(text::kMinutes), this));
  row->addStretch();
  layout->addLayout(row);
  layout->addWidget(OkCancel(this, [this] { accept(); }));
}

// Reads the field afresh on each call, so Step() goes on from what the user has typed.
int32_t EventShiftDialog::Amount() const {
  int32_t mm = offered_;
  ReadMinutes(S(amount_->text()), decimal_point_, mm);
  return mm;
}

// One tenth is 100 milli-minutes: from 0.250 the up arrow gives 250 + 100 = 350, shown as 0.350.
// An unreadable text is replaced by the offered amount plus the step.
void EventShiftDialog::Step(int tenths) {
  amount_->setText(Q(MinutesText(AddClamped(Amount(), tenths * 100), 3, decimal_point_)));
}

// ------------------------------------------------------------------ table

EventsDialog::EventsDialog(Station& station, int channel, QWidget* parent)
    : QDialog(parent),
      station_(station),
      channel_(channel),
      decimal_point_(DialogDecimalPoint()),
      file_(new QLabel(this)),
      list_(new QListWidget(this)) {
  // Channels count from 0 in the code and from 1 on screen.
  setWindowTitle(Q(Message(text::kEventsTitle, {int64_t{channel + 1}})));
  auto* layout = new QVBoxLayout(this);
  auto* file_row = new QHBoxLayout;
  file_row->addWidget(new QLabel(T(text::kFileLabel), this));
  file_->setObjectName("eventFile");
  file_->setProperty(kControlIdProperty, 1000);
  file_row->addWidget(file_, 1);
  layout->addLayout(file_row);

  auto* body = new QHBoxLayout;
  list_->setObjectName("events");
  list_->setProperty(kControlIdProperty, 1001);
  // A fixed-width font keeps the times of all rows aligned in one column.
  list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  list_->setMinimumSize(list_->fontMetrics().averageCharWidth() * 48,
                        list_->fontMetrics().lineSpacing() * 14);
  body->addWidget(list_, 1);
  const std::pair<int, void (EventsDialog::*)()> actions[] = {
      {text::kAdd, &EventsDialog::Add},       {text::kChange, &EventsDialog::Change},
      {text::kRemove, &EventsDialog::Remove}, {text::kDescribe, &EventsDialog::Describe},
      {text::kLoad, &EventsDialog::Load},     {text::kSave, &EventsDialog::Save},
      {text::kClear, &EventsDialog::Clear},   {text::kShift, &EventsDialog::Shift}};
  std::vector<QPushButton*> made;
  QVBoxLayout* buttons = parts::ListButtons(this, actions, &EventsDialog::Print, 7, &made);
  // The index follows the order of `actions`, where Clear is the seventh entry; putting an action
  // before it means changing this number too.
  clear_ = made[6];
  body->addLayout(buttons);
  layout->addLayout(body);
  layout->addWidget(OkCancel(
      this, [this] { accept(); }, false));
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Change(); });
  // Runs after clear_ is set, so the Clear button is already disabled when the dialog opens on an
  // empty table.
  ShowTable();
}

Channel& EventsDialog::channel() {
  return station_.channels()[channel_];
}

// Adds one item per event in the order of the channel's list; SelectedRow() depends on this.
// Emptying the list also drops the selection, so the user picks a row again after a change.
void EventsDialog::ShowTable() {
  const Channel& c = channel();
  file_->setText(Q(c.event_file.str()));
  if (clear_ != nullptr) clear_->setEnabled(!c.events.empty());
  list_->clear();
  for (const EventEntry& row : c.events) {
    const std::string_view relay = EventRelayName(station_.channels(), row);
    std::string line = FormatText("%8.3f", {row.time / 1000.0});
    // The decimal point is exchanged in the number alone, before the rest of the line is joined
    // on, so that points in file names and commands stay.
    line = WithDecimalPoint(line, decimal_point_) + "  " + EventKindName(row.kind) + " " +
           EventParameterText(row, relay, EventTextStyle::List, decimal_point_);
    // A script shows on one line.
    for (char& ch : line)
      if (ch == '\r' || ch == '\n') ch = ' ';
    list_->addItem(Q(line));
  }
}

bool EventsDialog::MayOverwrite() {
  return corv::ConfirmOverwriteManual(channel(), AskOverwriteManual(station_.host()));
}

// Gives events.end() when there is no row to act on; the user has been told by then, so callers
// just compare and leave. An empty table and a missing selection get different messages.
std::list<EventEntry>::iterator EventsDialog::SelectedRow() {
  auto& events = channel().events;
  if (events.empty()) {
    TellNothingToSelect(station_.host());
    return events.end();
  }
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  // The row is also checked against the table's size, since stepping past the end of the list
  // would be undefined.
  if (rows.isEmpty() || rows.first().row() >= static_cast<int>(events.size())) {
    TellMustSelect(station_.host(), text::kAnEvent);
    return events.end();
  }
  return std::next(events.begin(), rows.first().row());
}

// The common end of the handlers that alter the events. Call it after the change, since
// ShowTable() reads the channel's list.
void EventsDialog::TableChanged() {
  // Free the points and peaks: the chromatogram is integrated again with the
  // new events.
  ResetIntegration(channel());
  table_changed_ = true;
  ShowTable();
  station_.host().RequestRedraw(channel_);
}

void EventsDialog::Add() {
  if (!MayOverwrite()) return;
  EventDialog dialog(EventEntry{}, station_.channels()[0].event_descriptions, decimal_point_, this);
  // A refused dialog comes back as Rejected, just like Cancel, so nothing is inserted in either
  // case.
  if (ExecDialog(&dialog, "Event") != QDialog::Accepted) return;
  InsertEvent(channel(), dialog.Entry());
  TableChanged();
}

void EventsDialog::Change() {
  if (!MayOverwrite()) return;
  const auto row = SelectedRow();
  if (row == channel().events.end()) return;
  EventDialog dialog(*row, station_.channels()[0].event_descriptions, decimal_point_, this);
  if (ExecDialog(&dialog, "Event") != QDialog::Accepted) return;
  const EventEntry edited = dialog.Entry();
  // The row is taken out and inserted again rather than overwritten, so that InsertEvent decides
  // its place as for a new row. The iterator `row` must not be used after the erase.
  channel().events.erase(row);
  InsertEvent(channel(), edited);
  TableChanged();
}

void EventsDialog::Remove() {
  if (!MayOverwrite()) return;
  const auto row = SelectedRow();
  if (row == channel().events.end()) return;
  channel().events.erase(row);
  TableChanged();
}

// Edits the first channel's names, whichever channel the dialog shows. No event changes, so the
// integration is left alone and only the list is rebuilt, because its rows show relay names.
void EventsDialog::Describe() {
  auto& names = station_.channels()[0].event_descriptions;
  EventDescribeDialog dialog(names, this);
  if (ExecDialog(&dialog, "EventDescription") != QDialog::Accepted) return;
  dialog.Store(names);
  method_changed_ = true;
  ShowTable();
}

void EventsDialog::Load() {
  if (!MayOverwrite()) return;
  FileRequest r;
  r.title = LookupString(msg::kLoadEventFile);
  r.filter = LookupString(text::kEventFilter);
  r.extension = "EVT";
  r.dir = station_.method().overall.data_file_path.str();
  r.proposed = channel().event_file.str();
  const std::string chosen = AskRecordFile(this, r);
  if (chosen.empty()) return;
  Channel& c = channel();
  const std::string previous = c.event_file.str();
  // ReadEventFile is given the channel but no file name, so the channel must carry the new name
  // before the call. The old one is kept aside for a failed read.
  c.event_file = chosen;
  // A file that cannot be read leaves the table as it was, and its name with it.
  if (!ReadEventFile(c, station_.method().overall.data_file_path.str(), station_.host())) {
    c.event_file = previous;
    ShowTable();
    return;
  }
  TableChanged();
}

// Leaves the events as they are, so it neither asks about points set by hand nor resets the
// integration.
void EventsDialog::Save() {
  FileRequest r;
  r.save = true;
  r.title = LookupString(msg::kSaveEventFile);
  r.filter = LookupString(text::kEventFilter);
  r.extension = "EVT";
  r.dir = station_.method().overall.data_file_path.str();
  r.proposed = channel().event_file.str();
  const std::string chosen = AskRecordFile(this, r);
  if (chosen.empty()) return;
  // The channel takes the new name only after a successful write; after a failure it still names
  // the earlier file.
  if (WriteEventFile(channel(), chosen, station_.host())) {
    channel().event_file = chosen;
    method_changed_ = true;  // the method now names another file
  }
  ShowTable();
}

// An empty table returns without a question. Otherwise both questions must be passed before the
// events and the file name are cleared together.
void EventsDialog::Clear() {
  if (channel().events.empty()) return;
  if (!MayOverwrite()) return;
  if (!AskYesNo(station_.host(), LookupString(text::kSureClearEvents))) return;
  ClearEvents(channel());
  channel().event_file.clear();
  TableChanged();
}

// Moves the selected row and those below it in the list. With rows at 1000, 2000 and 3000 and the
// second one selected, an amount of 500 gives 1000, 2500 and 3500.
void EventsDialog::Shift() {
  if (!MayOverwrite()) return;
  auto row = SelectedRow();
  if (row == channel().events.end()) return;
  EventShiftDialog dialog(LastEventShift(), decimal_point_, this);
  if (ExecDialog(&dialog, "EventShift") != QDialog::Accepted) return;
  const int32_t amount = dialog.Amount();
  LastEventShift() = amount;
  // The table keeps its order, even where a row now comes before the one
  // above it in time.
  for (; row != channel().events.end(); ++row) row->time = AddClamped(row->time, amount);
  TableChanged();
}

void EventsDialog::Print() {
  PrintChannelTable(this, station_, channel_, ChannelPrintout::Events);
}

}  // namespace corv::ui
