/*
 * Edits the program of one channel, a sequence of segments that each hold a value and then ramp to
 * another, and draws it against time. ProgramDialog works on the station's own channel: an edit
 * takes effect at once, and the list and plot are then rebuilt from the channel. SegmentDialog
 * works on a copy, which its caller stores only after OK. Values and rates are kept in hundredths
 * and times in thousandths of a minute, and are converted only for display and entry. Texts that
 * depend on the kind are found by adding 0, 1 or 2 to a base number, so each such group must stay
 * consecutive.
 */
#include "ui/ProgramDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "method/Program.h"
#include "method/ProgramFile.h"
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

// Indexed by ProgramKind, so the order must match its results 0, 1 and 2.
const char* const kExtensions[] = {"TEM", "FLO", "GRA"};

// Dividing by a double keeps the fraction: 12345 gives 123.45.
double Units(int32_t hundredths) {
  return hundredths / 100.0;
}

}  // namespace

// The result serves as an array index and as an offset to text numbers, so it must stay within 0
// to 2; a stored type of 7 gives 0.
int ProgramKind(const Channel& channel) {
  return channel.temperature_type == 1 || channel.temperature_type == 2 ? channel.temperature_type
                                                                        : 0;
}

// ---------------------------------------------------------------- segment

SegmentDialog::SegmentDialog(const ProgramSegment& segment, int kind, char decimal_point,
                             QWidget* parent)
    : QDialog(parent),
      segment_(segment),
      decimal_point_(decimal_point),
      initial_(Field(this, "initial", 1000)),
      hold_(Field(this, "hold", 1001)),
      rate_(Field(this, "rate", 1002)),
      final_(Field(this, "final", 1003)),
      ramp_minutes_(Field(this, "rampMinutes", 1004)) {
  setWindowTitle(T(text::kSegmentTitle + kind));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  const QString unit = T(text::kUnit + kind);
  // One row of the grid for each entry, in screen order. Labels and units with "+ kind" change
  // with the kind of program; the times are in minutes for all three.
  const struct {
    int label;
    QLineEdit* field;
    QString unit;
  } rows[] = {{text::kInitialValue + kind, initial_, unit},
              {text::kHoldFor, hold_, T(text::kMinutes)},
              {text::kThenRampAt, rate_, T(text::kUnitPerMinute + kind)},
              {text::kUntilValue + kind, final_, unit},
              {text::kOrFor, ramp_minutes_, T(text::kMinutesClose)}};
  int r = 0;
  for (const auto& row : rows) {
    grid->addWidget(new QLabel(T(row.label), this), r, 0);
    grid->addWidget(row.field, r, 1);
    grid->addWidget(new QLabel(row.unit, this), r, 2);
    ++r;
  }
  layout->addLayout(grid);
  layout->addWidget(OkCancel(this, [this] { accept(); }));

  initial_->setText(Q(FieldText(Units(segment.start_value), 2, decimal_point)));
  hold_->setText(Q(MinutesText(segment.hold_time, 3, decimal_point)));
  rate_->setText(Q(FieldText(segment.ramp_rate / 100.0, 3, decimal_point)));
  final_->setText(Q(FieldText(Units(segment.end_value), 2, decimal_point)));
  ramp_minutes_->setText(Q(MinutesText(segment.ramp_time, 3, decimal_point)));
  // textEdited fires for typing but not for setText, so the two handlers can write into each
  // other's fields without calling each other in a loop. The hold field is left out because it has
  // no part in the ramp.
  for (QLineEdit* f : {initial_, rate_, final_})
    connect(f, &QLineEdit::textEdited, this, [this] { RampFromValues(); });
  connect(ramp_minutes_, &QLineEdit::textEdited, this, [this] { FinalFromRamp(); });
}

double SegmentDialog::Read(const QLineEdit* field, double fallback) const {
  // Starts as the fallback, which stays when the text cannot be read. Callers pass the value the
  // dialog opened with, not the last readable entry.
  double v = fallback;
  ReadField(S(field->text()), decimal_point_, v);
  return v;
}

void SegmentDialog::RampFromValues() {
  const double start = Read(initial_, Units(segment_.start_value));
  const double rate = Read(rate_, segment_.ramp_rate / 100.0);
  const double end = Read(final_, Units(segment_.end_value));
  // From 50 to 200 at 10 per minute gives 15 minutes. A falling ramp takes a negative rate: 200 to
  // 50 at -10 also gives 15. A rate of 0 has no ramp time to compute, so 0 is shown instead of
  // dividing by it.
  const double minutes = rate == 0 ? 0.0 : (end - start) / rate;
  ramp_minutes_->setText(Q(FieldText(minutes, 3, decimal_point_)));
}

void SegmentDialog::FinalFromRamp() {
  const double start = Read(initial_, Units(segment_.start_value));
  const double rate = Read(rate_, segment_.ramp_rate / 100.0);
  const double minutes = Read(ramp_minutes_, segment_.ramp_time / 1000.0);
  // The reverse of RampFromValues: 50 plus 15 minutes at 10 gives 200.00. With a rate of 0 the
  // final value becomes the initial one.
  final_->setText(Q(FieldText(start + minutes * rate, 2, decimal_point_)));
}

ProgramSegment SegmentDialog::Segment() const {
  // Starting from the original keeps whatever the fields do not supply.
  ProgramSegment s = segment_;
  // Rounded because a product of doubles can fall just short of the whole number: 1.15 times 100
  // comes out slightly below 115.
  s.start_value = RoundScaled(Read(initial_, Units(segment_.start_value)), 100.0);
  ReadMinutes(S(hold_->text()), decimal_point_, s.hold_time);
  s.ramp_rate = Read(rate_, segment_.ramp_rate / 100.0) * 100.0;
  s.end_value = RoundScaled(Read(final_, Units(segment_.end_value)), 100.0);
  // Taken from its own field, not recomputed, so it has the precision shown there: 0 to 100 at 7
  // per minute is entered as 14.286 minutes.
  ReadMinutes(S(ramp_minutes_->text()), decimal_point_, s.ramp_time);
  return s;
}

// ------------------------------------------------------------------- plot

// The program against time: from 0 to the highest value plus a twentieth
// (0 to 1.00 when nothing is above 0), over the total time (1.000 minute
// when it is 0).
class ProgramPlot : public QWidget {
 public:
  // Keeps a reference to the channel and reads the program at each paint, so the channel must
  // outlive the widget and an update() is enough to show an edit.
  ProgramPlot(const Channel& channel, char decimal_point, QWidget* parent)
      : QWidget(parent), channel_(channel), decimal_point_(decimal_point) {
    setObjectName("plot");
    setMinimumSize(360, 160);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setPen(palette().text().color());
    // Starting at 0 keeps the base line at 0 and stops negative values from lowering the top.
    int32_t highest = 0;
    for (const ProgramSegment& s : channel_.program)
      highest = std::max({highest, s.start_value, s.end_value});
    // A highest value of 20000 is 200.00, which makes the top 210.00. The 1.0 used otherwise also
    // keeps the divisions by top below valid.
    const double top = highest > 0 ? Units(highest) + Units(highest) / 20 : 1.0;
    const int64_t total = ProgramTotalTime(channel_);
    const double minutes = total > 0 ? total / 1000.0 : 1.0;
    const QFontMetrics fm = fontMetrics();
    const QString top_text = Q(FieldText(top, 2, decimal_point_));
    const QString time_text = Q(WithDecimalPoint(FormatText("%8.3f", {minutes}), decimal_point_));
    // The left margin holds the top label plus 8 pixels, and 8 more stay free on the right. Of the
    // two text lines taken from the height, half a line is above the box and the rest is below it
    // for the time.
    const QRect box(fm.horizontalAdvance(top_text) + 8, fm.height() / 2,
                    width() - fm.horizontalAdvance(top_text) - 16, height() - fm.height() * 2);
    p.drawRect(box);
    p.drawText(QPoint(2, box.top() + fm.ascent() / 2), top_text);
    p.drawText(QPoint(2, box.bottom()), Q(FieldText(0, 2, decimal_point_)));
    p.drawText(QPoint(box.right() - fm.horizontalAdvance(time_text), height() - 2), time_text);
    // A tick at every whole minute inside the time range.
    const int tick = std::max(3, fm.height() / 4);
    // The end itself gets no tick: 10 minutes give 9 ticks, 10.5 minutes give 10.
    for (int m = 1; m < minutes; ++m) {
      const int x = box.left() + static_cast<int>(box.width() * m / minutes);
      p.drawLine(x, box.bottom(), x, box.bottom() - tick);
    }
    // Maps a time in thousandths of a minute and a value in hundredths to a point. Screen y grows
    // downwards, so the height is subtracted from the bottom: 105.00 under a top of 210.00 lies
    // halfway up.
    const auto at = [&](double t_mm, int32_t value) {
      return QPointF(box.left() + box.width() * t_mm / (minutes * 1000.0),
                     box.bottom() - box.height() * Units(value) / top);
    };
    QPen pen(palette().highlight().color());
    pen.setWidth(2);
    p.setPen(pen);
    p.setRenderHint(QPainter::Antialiasing);
    double s = 0;
    // Each segment is a level line for the hold and a sloping one for the ramp. Its start is the
    // sum of the times before it: after a hold of 1000 and a ramp of 15000 the next begins at
    // 16000. Nothing joins a segment to the next, so a jump in value shows as a gap.
    for (const ProgramSegment& seg : channel_.program) {
      p.drawLine(at(s, seg.start_value), at(s + seg.hold_time, seg.start_value));
      p.drawLine(at(s + seg.hold_time, seg.start_value),
                 at(s + seg.hold_time + seg.ramp_time, seg.end_value));
      s += seg.hold_time + seg.ramp_time;
    }
  }

 private:
  const Channel& channel_;
  char decimal_point_;
};

// ---------------------------------------------------------------- program

ProgramDialog::ProgramDialog(Station& station, int channel, QWidget* parent)
    : QDialog(parent),
      station_(station),
      channel_(channel),
      kind_(ProgramKind(station.channels()[channel])),
      decimal_point_(DialogDecimalPoint()),
      file_(new QLabel(this)),
      list_(new QTreeWidget(this)),
      plot_(new ProgramPlot(station.channels()[channel], decimal_point_, this)) {
  // plot_ is constructed with decimal_point_, and members are initialised in the order the class
  // declares them, so decimal_point_ must stay declared before plot_.
  setWindowTitle(Q(Message(text::kProgramTitle + kind_, {int64_t{channel + 1}})));
  auto* layout = new QVBoxLayout(this);
  auto* file_row = new QHBoxLayout;
  file_row->addWidget(new QLabel(T(text::kFileLabel), this));
  file_->setObjectName("programFile");
  file_->setProperty(kControlIdProperty, 1000);
  file_row->addWidget(file_, 1);
  layout->addLayout(file_row);

  auto* body = new QHBoxLayout;
  list_->setObjectName("segments");
  list_->setProperty(kControlIdProperty, 1001);
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({T(text::kInitColumn + kind_), T(text::kHoldColumn), T(text::kRampColumn),
                          T(text::kFinalColumn + kind_)});
  list_->header()->setStretchLastSection(false);
  list_->header()->setMinimumSectionSize(list_->fontMetrics().averageCharWidth() * 8);
  // The columns share the width of the list, so no horizontal scroll bar is needed.
  list_->header()->setSectionResizeMode(QHeaderView::Stretch);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->header()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  list_->setMinimumSize(list_->fontMetrics().averageCharWidth() * 52,
                        list_->fontMetrics().lineSpacing() * 8);
  body->addWidget(list_, 1);
  // Pairs each button's text with the method it calls; Print is handed over separately.
  const std::pair<int, void (ProgramDialog::*)()> actions[] = {
      {text::kAdd, &ProgramDialog::Add},       {text::kChange, &ProgramDialog::Change},
      {text::kRemove, &ProgramDialog::Remove}, {text::kLoad, &ProgramDialog::Load},
      {text::kSave, &ProgramDialog::Save},     {text::kClear, &ProgramDialog::Clear}};
  QVBoxLayout* buttons = parts::ListButtons(this, actions, &ProgramDialog::Print);
  body->addLayout(buttons);
  layout->addLayout(body);
  layout->addWidget(plot_, 1);
  layout->addWidget(OkCancel(
      this, [this] { accept(); }, false));
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { Change(); });
  ShowProgram();
}

// Returns the station's channel itself, so writing through it changes the station's data.
Channel& ProgramDialog::channel() {
  return station_.channels()[channel_];
}

void ProgramDialog::ShowProgram() {
  file_->setText(Q(channel().temp_file.str()));
  // Rebuilding drops the selection, so a segment must be selected again after each edit. Rows are
  // added in program order, which lets SelectedRow use a row number as a segment position.
  list_->clear();
  for (const ProgramSegment& s : channel().program) {
    const auto fixed = [this](const char* format, double v) {
      return Q(WithDecimalPoint(FormatText(format, {v}), decimal_point_));
    };
    auto* item = new QTreeWidgetItem(
        list_, {fixed("%.2f", Units(s.start_value)), fixed("%8.3f", s.hold_time / 1000.0),
                fixed("%8.3f", s.ramp_rate / 100.0), fixed("%.2f", Units(s.end_value))});
    for (int col = 0; col < 4; ++col)
      item->setTextAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
  }
  plot_->update();
}

int ProgramDialog::SelectedRow() {
  // An empty program gets its own message, as there is nothing the user could select. In both
  // cases the user has been told, and callers just stop at -1.
  if (channel().program.empty()) {
    TellNothingToSelect(station_.host());
    return -1;
  }
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) {
    TellMustSelect(station_.host(), text::kASegment + kind_);
    return -1;
  }
  return list_->indexOfTopLevelItem(selected.first());
}

void ProgramDialog::ProgramChanged() {
  // Never set back, so it also stays true when a later edit restores the old program.
  changed_ = true;
  ShowProgram();
  station_.host().RequestRedraw(channel_);
}

void ProgramDialog::Add() {
  // A new segment starts where the program ends.
  ProgramSegment s;
  // If the last segment ends at 20000, the new one opens with 200.00 as both initial and final
  // value. For an empty program the defaults of ProgramSegment stand.
  if (!channel().program.empty()) s.start_value = s.end_value = channel().program.back().end_value;
  SegmentDialog dialog(s, kind_, decimal_point_, this);
  if (ExecDialog(&dialog, "TemperatureSegment") != QDialog::Accepted) return;
  InsertSegment(channel(), dialog.Segment(), -1);
  ProgramChanged();
}

void ProgramDialog::Change() {
  const int row = SelectedRow();
  if (row < 0) return;
  auto it = std::next(channel().program.begin(), row);
  // The dialog gets a copy, so cancelling leaves the program as it was. Neighbouring segments are
  // not adjusted to a new start or end value.
  SegmentDialog dialog(*it, kind_, decimal_point_, this);
  if (ExecDialog(&dialog, "TemperatureSegment") != QDialog::Accepted) return;
  *it = dialog.Segment();
  ProgramChanged();
}

void ProgramDialog::Remove() {
  const int row = SelectedRow();
  if (row < 0) return;
  // The segments on either side keep their values, so they need not meet afterwards.
  channel().program.erase(std::next(channel().program.begin(), row));
  ProgramChanged();
}

void ProgramDialog::Load() {
  FileRequest r;
  r.title = LookupString(text::kLoadProgram + kind_);
  r.filter = LookupString(text::kProgramFilter + kind_);
  r.extension = kExtensions[kind_];
  r.dir = station_.method().overall.data_file_path.str();
  r.proposed = channel().temp_file.str();
  const std::string chosen = AskRecordFile(this, r);
  if (chosen.empty()) return;
  // Stored before the read because ReadProgramFile gets the channel and the directory but no file
  // name.
  channel().temp_file = chosen;
  // A file that cannot be read leaves no program; the method then names none.
  if (!ReadProgramFile(channel(), station_.method().overall.data_file_path.str(), station_.host()))
    channel().temp_file.clear();
  // Needed after a failed read too, since the list and plot would otherwise still show the old
  // program.
  ProgramChanged();
}

void ProgramDialog::Save() {
  FileRequest r;
  r.save = true;
  r.title = LookupString(text::kSaveProgram + kind_);
  r.filter = LookupString(text::kProgramFilter + kind_);
  r.extension = kExtensions[kind_];
  r.dir = station_.method().overall.data_file_path.str();
  r.proposed = channel().temp_file.str();
  const std::string chosen = AskRecordFile(this, r);
  if (chosen.empty()) return;
  // The new name is stored only after a successful write, so a failure leaves the channel with its
  // former file name.
  if (WriteProgramFile(channel(), chosen, station_.host())) {
    channel().temp_file = chosen;
    // Naming a program is what makes the channel follow it.
    channel().program_in_use = 1;
    // Set here instead of through ProgramChanged: the segments are the same, so the host is not
    // asked for a redraw.
    changed_ = true;
  }
  ShowProgram();
}

void ProgramDialog::Clear() {
  ClearProgram(channel());
  // The method must not name a file whose program is no longer loaded: it
  // would come back with the next control file load.
  channel().temp_file.clear();
  ProgramChanged();
}

void ProgramDialog::Print() {
  // The dialog serves as parent only if a runner has to be made for this job; an existing runner
  // uses its own.
  PrintChannelTable(this, station_, channel_, ChannelPrintout::Program);
}

}  // namespace corv::ui
