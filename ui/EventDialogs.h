#pragma once
// The event table dialogs of one channel: the table ("Events") with its
// buttons, one row's details ("Event"), the relay names ("EventDescription")
// and the shift of a row and the rows after it ("EventShift").
//
// Every change of the table (Add, Change, Remove, Load, Clear, Shift) first
// asks before it overwrites points the user set by hand, and then frees the
// channel's points and peaks so that it is integrated again with the new
// events.

#include <QDialog>
#include <array>
#include <vector>

#include "core/Channel.h"
#include "core/EventEntry.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;

namespace corv {
class Station;
}

namespace corv::ui {

// One row: its time in minutes and its kind with the kind's parameter.
class EventDialog : public QDialog {
 public:
  // `relay_names` are channel 1's relay descriptions.
  EventDialog(const EventEntry& entry, const std::array<FixedText<26>, kRelayCount>& relay_names,
              char decimal_point, QWidget* parent = nullptr);
  // The row as the controls give it: a number that does not read keeps the
  // row's value; only the chosen kind's parameter is kept.
  EventEntry Entry() const;
  // Selects `kind` (relays by their letter and the On box).
  void SelectKind(int32_t kind);

 private:
  void KindChosen();
  void BrowseSound();

  EventEntry entry_;
  char decimal_point_;
  QLineEdit* time_;
  QButtonGroup* kinds_;
  QCheckBox* on_;
  QLineEdit* value_;
  QLineEdit* pump_;
  QLineEdit* sound_;
  QPushButton* browse_;
  QLineEdit* command_;
  QPlainTextEdit* script_;
};

// The eight relay names A to H (at most 25 characters each).
class EventDescribeDialog : public QDialog {
 public:
  EventDescribeDialog(const std::array<FixedText<26>, kRelayCount>& names,
                      QWidget* parent = nullptr);
  void Store(std::array<FixedText<26>, kRelayCount>& names) const;

 private:
  std::array<QLineEdit*, kRelayCount> names_{};
};

// "Shift this event and all subsequent events by:" minutes; the arrows add
// or take away 0.1 minute.
class EventShiftDialog : public QDialog {
 public:
  EventShiftDialog(int32_t amount_mm, char decimal_point, QWidget* parent = nullptr);
  // The amount in milli-minutes; an unreadable text keeps the offered one.
  int32_t Amount() const;
  void Step(int tenths);

 private:
  int32_t offered_;
  char decimal_point_;
  QLineEdit* amount_;
};

class EventsDialog : public QDialog {
 public:
  EventsDialog(Station& station, int channel, QWidget* parent = nullptr);

  // The table changed (the channel must be integrated again).
  bool table_changed() const { return table_changed_; }
  // The relay names or the event file name changed.
  bool method_changed() const { return method_changed_; }

  // The buttons; each acts on the selected row where it needs one.
  void Add();
  void Change();
  void Remove();
  void Describe();
  void Load();
  void Save();
  void Clear();
  void Shift();
  void Print();

  QListWidget* list() const { return list_; }

 private:
  Channel& channel();
  bool MayOverwrite();
  // The selected row, or nothing after telling the user why.
  std::list<EventEntry>::iterator SelectedRow();
  void TableChanged();
  void ShowTable();

  Station& station_;
  int channel_;
  char decimal_point_;
  QLabel* file_;
  QListWidget* list_;
  QPushButton* clear_ = nullptr;
  bool table_changed_ = false;
  bool method_changed_ = false;
};

// The amount the shift dialog offers next (the last one used).
int32_t& LastEventShift();

}  // namespace corv::ui
