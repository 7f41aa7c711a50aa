/*
 * Shows and switches the relays, sets the pump speed and starts or stops the two pumps. The window
 * holds no relay or speed values of its own: a click or an edit changes the station, and Refresh
 * or ShowSpeed then reads the result back into the controls. The window's place is read from the
 * settings on construction and written back on closing.
 */
#include "ui/RelayWindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cstdio>

#include "method/SettingsKeys.h"
#include "method/WindowPlace.h"
#include "station/Station.h"
#include "ui/SettingsDialogSupport.h"
#include "ui/SettingsTexts.h"
#include "ui/SettingsValues.h"

namespace corv::ui {

namespace {
constexpr double kMinSpeed = 0.01;
constexpr double kMaxSpeed = 99.99;
}  // namespace

// A value outside the limits is refused, not clamped: with an old speed of 5, typing 100 leaves 5.
// NaN fails both comparisons and is refused too.
double AcceptPumpSpeed(double old_speed, double value) {
  return value >= kMinSpeed && value <= kMaxSpeed ? value : old_speed;
}

RelayButton::RelayButton(int relay, QWidget* parent) : QAbstractButton(parent), relay_(relay) {
  // Relay numbers count from 0, so relay 7 is labelled "H".
  setText(QString(QChar('A' + relay)));
  setFocusPolicy(Qt::StrongFocus);
}

// Changes only the picture; the relay itself is switched by the click handler in RelayWindow.
void RelayButton::SetOn(bool on) {
  on_ = on;
  update();
}

void RelayButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Pressed shows the opposite state, so the click is felt before it acts.
  const bool dark = on_ != isDown();
  // A one-pixel outline is drawn one pixel past the rectangle's width and height, so without this
  // the right and bottom edges would be cut off.
  const QRect r = rect().adjusted(0, 0, -1, -1);
  p.setPen(Qt::black);
  p.setBrush(dark ? Qt::black : Qt::white);
  p.drawRect(r);
  p.setPen(dark ? Qt::white : Qt::black);
  QFont f = font();
  f.setBold(true);
  p.setFont(f);
  p.drawText(r, Qt::AlignCenter, text());
  if (hasFocus()) {
    p.setPen(QPen(dark ? Qt::white : Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(3, 3, -3, -3));
  }
}

RelayWindow::RelayWindow(Station& station, QWidget* main_window)
    : QDialog(main_window), station_(station) {
  // Must come before the first T() call, which looks its text up by number.
  RegisterSettingsTexts();
  setWindowTitle(T(text::kRelayWindowTitle));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (int r = 0; r < kRelayCount; ++r) {
    auto* b = Numbered(new RelayButton(r, this), 1000 + r);
    auto* name = Numbered(new QLabel(this), 1010 + r);
    name->setMinimumWidth(140);
    buttons[static_cast<size_t>(r)] = b;
    names[static_cast<size_t>(r)] = name;
    grid->addWidget(b, r, 0);
    grid->addWidget(name, r, 1);
    // The button never flips its own state: the station toggles the relay, and Refresh then
    // colours all the buttons from the relay flags.
    connect(b, &QAbstractButton::clicked, this, [this, r] {
      station_.relays().ToggleRelay(r);
      station_.relays().RefreshRelayWindow();
      Refresh();
    });
  }
  layout->addLayout(grid);

  const int P = text::kRelayWindowLabels;
  auto* speed_row = new QHBoxLayout;
  speed = Numbered(new QLineEdit(this), 1020);
  speed->setMaximumWidth(70);
  speed_bar = Numbered(new QScrollBar(Qt::Vertical, this), 1021);
  // Zero is the resting position, leaving exactly one step to either side.
  speed_bar->setRange(-1, 1);
  speed_bar->setValue(0);
  speed_bar->setFixedHeight(speed->sizeHint().height());
  speed_row->addWidget(new QLabel(T(P + 0), this));
  speed_row->addWidget(speed);
  speed_row->addWidget(speed_bar);
  speed_row->addWidget(new QLabel(T(P + 1), this));
  speed_row->addStretch();
  layout->addLayout(speed_row);
  ShowSpeed();
  connect(speed, &QLineEdit::editingFinished, this, [this] {
    double v = 0;
    // Text that does not read as a number leaves the speed alone, and ShowSpeed then replaces it
    // with the stored value.
    if (ReadReal(S(speed->text()), DialogDecimalPoint(), v)) SetSpeed(v);
    ShowSpeed();
  });
  // The bar only steps: up adds 0.1, down takes it away, and it springs back.
  connect(speed_bar, &QScrollBar::valueChanged, this, [this](int v) {
    // Setting the bar back to 0 below raises this signal again; returning here keeps that from
    // counting as another step.
    if (v == 0) return;
    // A vertical bar's value falls as it moves up, hence the reversed sign. A step past a limit is
    // dropped whole: from 99.95, up would give 100.05, so 99.95 stays.
    SetSpeed(station_.method().overall.pump_speed + (v < 0 ? 0.1 : -0.1));
    speed_bar->setValue(0);
    ShowSpeed();
  });

  auto* pumps = new QGridLayout;
  for (int pump = 0; pump < 2; ++pump) {
    pumps->addWidget(new QLabel(T(P + 4) + " " + QString::number(pump + 1), this), pump, 0);
    // Pump 1 gets the numbers 1030 and 1031, pump 2 gets 1032 and 1033.
    auto* start = Numbered(new QPushButton(T(P + 2), this), 1030 + pump * 2);
    auto* stop = Numbered(new QPushButton(T(P + 3), this), 1031 + pump * 2);
    // Otherwise Enter in the speed field could also press Start.
    start->setAutoDefault(false);
    stop->setAutoDefault(false);
    pumps->addWidget(start, pump, 1);
    pumps->addWidget(stop, pump, 2);
    connect(start, &QPushButton::clicked, this, [this, pump] { station_.pumps().Start(pump); });
    connect(stop, &QPushButton::clicked, this, [this, pump] { station_.pumps().Stop(pump); });
  }
  layout->addLayout(pumps);
  // The names must be filled in before Place, whose adjustSize measures the labels.
  Refresh();
  Place(main_window);
}

RelayWindow::~RelayWindow() = default;

void RelayWindow::Refresh() {
  const ChannelTable& channels = station_.channels();
  for (int r = 0; r < kRelayCount; ++r) {
    // Both the flags and the names come from the first channel's record, whichever relay is meant.
    buttons[static_cast<size_t>(r)]->SetOn(channels[0].relays[static_cast<size_t>(r)] != 0);
    names[static_cast<size_t>(r)]->setText(
        Q(channels[0].event_descriptions[static_cast<size_t>(r)].str()));
  }
}

void RelayWindow::SetSpeed(double value) {
  // A reference into the station's method, so the assignment below changes the method at once.
  double& speed_now = station_.method().overall.pump_speed;
  speed_now = AcceptPumpSpeed(speed_now, value);
}

void RelayWindow::ShowSpeed() {
  speed->setText(Q(ShowReal(station_.method().overall.pump_speed, 2, DialogDecimalPoint())));
}

void RelayWindow::Place(QWidget* main_window) {
  adjustSize();
  int l = 0, r = 0, t = 0, b = 0;
  QRect want;
  if (ParseWindowPlace(station_.settings().Read(settings::kWindowsRelays), l, r, t, b)) {
    // The stored right and bottom lie one past the window, while QRect's corners are inclusive. A
    // window at left 100 and 200 wide is stored as 100 and 300, and its right corner here is 299.
    want = QRect(QPoint(l, t), QPoint(r - 1, b - 1));
  } else if (main_window != nullptr) {
    // The top right of the main window's client area.
    const QPoint corner = main_window->mapToGlobal(QPoint(main_window->width(), 0));
    want = QRect(corner - QPoint(width(), 0), size());
  } else {
    want = QRect(QPoint(0, 0), size());
  }
  // Kept on the screen it would appear on.
  QScreen* screen = QGuiApplication::screenAt(want.center());
  // No screen is found when the centre lies outside all of them, as after a monitor was unplugged.
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect area = screen->availableGeometry();
    // Shrinking comes first: a window larger than the area would give std::clamp an upper bound
    // below its lower one, which is undefined.
    want.setSize(want.size().boundedTo(area.size()));
    // The 1 is added because right() is inclusive: with an area of 0 to 1919 and a width of 200,
    // the largest left is 1720.
    want.moveLeft(std::clamp(want.left(), area.left(), area.right() - want.width() + 1));
    want.moveTop(std::clamp(want.top(), area.top(), area.bottom() - want.height() + 1));
  }
  setGeometry(want);
}

void RelayWindow::SavePlace() {
  const QRect g = geometry();
  char text[80];
  // The order is left, right, top, bottom, with right and bottom one past the edge, matching what
  // Place reads.
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", g.left(), g.right() + 1, g.top(), g.bottom() + 1);
  station_.settings().Write(settings::kWindowsRelays, text);
}

void RelayWindow::closeEvent(QCloseEvent* event) {
  SavePlace();
  QDialog::closeEvent(event);
}

void RelayWindow::reject() {
  // Escape arrives here without a close event before it, so the place has to be saved here as
  // well. A window already hidden leaves the stored place as it is.
  if (isVisible()) SavePlace();
  QDialog::reject();
}

}  // namespace corv::ui
