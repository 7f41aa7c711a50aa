#pragma once
// The program dialogs of one channel: the segment list with a drawing of the
// program against time ("Temperature"), and one segment ("TemperatureSegment").
// Texts and units follow the channel's `temperature_type`: temperature (deg),
// pressure (PSI) or gradient (%).

#include <QDialog>

#include "core/Channel.h"
#include "core/ProgramSegment.h"

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace corv {
class Station;
}

namespace corv::ui {

// 0 temperature, 1 pressure, 2 gradient; other values count as temperature.
int ProgramKind(const Channel& channel);

class SegmentDialog : public QDialog {
 public:
  SegmentDialog(const ProgramSegment& segment, int kind, char decimal_point,
                QWidget* parent = nullptr);
  // The five values as entered (the ramp time too); a field that does not
  // read keeps the segment's value.
  ProgramSegment Segment() const;

 private:
  // Editing the initial value, the rate or the final value recomputes the
  // ramp minutes; editing the ramp minutes recomputes the final value.
  void RampFromValues();
  void FinalFromRamp();
  double Read(const QLineEdit* field, double fallback) const;

  ProgramSegment segment_;
  char decimal_point_;
  QLineEdit* initial_;
  QLineEdit* hold_;
  QLineEdit* rate_;
  QLineEdit* final_;
  QLineEdit* ramp_minutes_;
};

class ProgramPlot;

class ProgramDialog : public QDialog {
 public:
  ProgramDialog(Station& station, int channel, QWidget* parent = nullptr);

  bool changed() const { return changed_; }

  void Add();
  void Change();
  void Remove();
  void Load();
  void Save();
  void Clear();
  void Print();

  QTreeWidget* list() const { return list_; }

 private:
  Channel& channel();
  int SelectedRow();
  void ProgramChanged();
  void ShowProgram();

  Station& station_;
  int channel_;
  int kind_;
  char decimal_point_;
  QLabel* file_;
  QTreeWidget* list_;
  ProgramPlot* plot_;
  bool changed_ = false;
};

}  // namespace corv::ui
