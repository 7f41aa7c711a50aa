/*
 * Runs the floating tool palette and carries out the manual integration commands for the main
 * window. A click on a tool button goes out through run_command, which SetManualIntegration
 * connects to the main window's RunCommand, and Sync then ticks the button the mode names.
 * ManualIntegrationMode holds the state; the buttons and menu actions only mirror it. The window
 * is created when manual integration is switched on and handed to deleteLater when it is switched
 * off. Mouse events on the home-made caption arrive in eventFilter.
 */
#include "ui/ManualToolWindow.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "integration/ManualHistory.h"
#include "station/Station.h"
#include "ui/ChromatogramViewWidget.h"
#include "ui/Commands.h"
#include "ui/DialogRegistry.h"
#include "ui/Icons.h"
#include "ui/MainWindow.h"
#include "ui/ManualIntegrationMode.h"
#include "ui/TooltipTable.h"
#include "ui/UiTexts.h"

namespace corv::ui {

namespace {

// Columns for each arrangement, indexed by arrangement_; Arrange derives the rows from them.
constexpr int kColumns[ManualToolWindow::kArrangements] = {1, 2, 7, ManualToolWindow::kToolCount};
constexpr int kCaptionHeight = 16;
constexpr int kBorder = 1;

QString T(int number) {
  return QString::fromStdString(LookupString("", static_cast<unsigned>(number)));
}

// The close box: a small cross.
QIcon CloseIcon() {
  QPixmap pixmap(10, 10);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.6));
  p.drawLine(QPointF(2, 2), QPointF(8, 8));
  p.drawLine(QPointF(8, 2), QPointF(2, 8));
  return QIcon(pixmap);
}

void SetManualIntegration(MainWindow& w, bool on);

}  // namespace

ManualToolWindow::ManualToolWindow(ManualIntegrationMode& mode, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      mode_(mode) {
  setObjectName("ManualIntegrationWindow");
  // A palette: picking a tool leaves the main window active, so its keys
  // (undo, redo, run control) keep working.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(T(msg::kManualIntegrationTitle));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
  column->setSpacing(0);
  column->setSizeConstraint(QLayout::SetFixedSize);

  caption_ = new QWidget(this);
  caption_->setObjectName("caption");
  caption_->setFixedHeight(kCaptionHeight);
  caption_->setAutoFillBackground(true);
  QPalette bar = caption_->palette();
  bar.setColor(QPalette::Window, QColor(0, 84, 166));
  bar.setColor(QPalette::WindowText, Qt::white);
  caption_->setPalette(bar);
  caption_->installEventFilter(this);
  auto* row = new QHBoxLayout(caption_);
  row->setContentsMargins(3, 0, 1, 0);
  row->setSpacing(2);
  title_ = new QLabel(caption_);
  QFont small = title_->font();
  small.setPixelSize(11);
  small.setBold(true);
  title_->setFont(small);
  title_->setMinimumWidth(0);
  // The label's text must not widen the caption, whose width follows the grid; ElideTitle shortens
  // the text to fit instead.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Presses on the label fall through to the caption, where eventFilter handles dragging and
  // double clicks.
  title_->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(title_, 1);
  close_ = new QToolButton(caption_);
  close_->setObjectName("close");
  close_->setIcon(CloseIcon());
  close_->setIconSize(QSize(10, 10));
  close_->setFixedSize(kCaptionHeight - 2, kCaptionHeight - 2);
  close_->setFocusPolicy(Qt::NoFocus);
  connect(close_, &QToolButton::clicked, this, [this] {
    if (closed) closed();
  });
  row->addWidget(close_);
  column->addWidget(caption_);

  grid_host_ = new QWidget(this);
  grid_ = new QGridLayout(grid_host_);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(0);
  for (int i = 0; i < kToolCount; ++i) {
    auto* b = new QToolButton(grid_host_);
    const int command = cmd::kManualTool0 + i;
    b->setObjectName(QString("tool%1").arg(i));
    b->setIcon(CommandIcon(command));
    b->setIconSize(QSize(24, 23));
    b->setFixedSize(kCell, kCell);
    // Undo-all acts once and is never the chosen tool, so it holds no tick and Sync passes over
    // it.
    b->setCheckable(command != cmd::kManualUndoAll);
    b->setFocusPolicy(Qt::NoFocus);
    b->installEventFilter(this);
    // A click toggles a checkable button by itself, so a second click on the chosen tool would
    // clear its tick. Sync afterwards sets the ticks from the mode again.
    connect(b, &QToolButton::clicked, this, [this, command] {
      if (run_command) run_command(command);
      Sync();
    });
    buttons_[static_cast<size_t>(i)] = b;
  }
  column->addWidget(grid_host_);
  Arrange();
  Sync();
}

void ManualToolWindow::SetArrangement(int arrangement) {
  // Wraps in both directions, since % keeps the sign of a negative number: 4 becomes 0, and -1
  // becomes (-1 + 4) % 4 = 3.
  arrangement_ = ((arrangement % kArrangements) + kArrangements) % kArrangements;
  Arrange();
}

void ManualToolWindow::NextArrangement() {
  SetArrangement(arrangement_ + 1);
}

void ManualToolWindow::Arrange() {
  const int columns = kColumns[arrangement_];
  // Taking a button out of the layout does not delete it: it stays a child of grid_host_ and is
  // placed again below.
  for (QToolButton* b : buttons_) grid_->removeWidget(b);
  for (int i = 0; i < kToolCount; ++i)
    grid_->addWidget(buttons_[static_cast<size_t>(i)], i / columns, i % columns);
  // Rounds up, so a partly filled last row counts: 13 tools in 2 columns give 14 / 2 = 7 rows, in
  // 7 columns 19 / 7 = 2.
  const int rows = (kToolCount + columns - 1) / columns;
  grid_host_->setFixedSize(columns * kCell, rows * kCell);
  caption_->setFixedWidth(columns * kCell);
  // The window takes the grid's size at once (not on the next layout pass).
  layout()->activate();
  // One column gives 40 + 2 = 42 pixels across and 13 * 40 + 16 + 2 = 538 down.
  setFixedSize(columns * kCell + 2 * kBorder, rows * kCell + kCaptionHeight + 2 * kBorder);
  ElideTitle();
}

void ManualToolWindow::ElideTitle() {
  // The 8 pixels cover the caption row's margins and spacing. In one column 40 - 14 - 8 = 18
  // pixels remain for the title; max keeps the room from going negative.
  const int room = std::max(0, caption_->width() - close_->width() - 8);
  title_->setText(
      title_->fontMetrics().elidedText(T(msg::kManualIntegrationTitle), Qt::ElideRight, room));
}

void ManualToolWindow::Sync() {
  const int chosen = static_cast<int>(mode_.tool());
  for (int i = 0; i < kToolCount; ++i) {
    QToolButton* b = buttons_[static_cast<size_t>(i)];
    if (b->isCheckable()) b->setChecked(i == chosen);
  }
}

bool ManualToolWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == caption_) {
    // The cast is valid only for mouse events, so it is made on demand inside the mouse cases and
    // not for whatever event arrives.
    const auto mouse = [event] { return static_cast<QMouseEvent*>(event); };
    switch (event->type()) {
      case QEvent::MouseButtonDblClick:
        if (mouse()->button() == Qt::LeftButton) NextArrangement();
        return true;
      case QEvent::MouseButtonPress:
        if (mouse()->button() != Qt::LeftButton) return false;
        dragging_ = true;
        // Where in the window the press fell. MouseMove subtracts it, so the window follows the
        // pointer without jumping its corner there.
        drag_offset_ = mouse()->globalPosition().toPoint() - frameGeometry().topLeft();
        return true;
      case QEvent::MouseMove:
        if (!dragging_) return false;
        move(mouse()->globalPosition().toPoint() - drag_offset_);
        return true;
      case QEvent::MouseButtonRelease:
        dragging_ = false;
        return true;
      default:
        return false;
    }
  }
  if (event->type() != QEvent::ToolTip) return QWidget::eventFilter(watched, event);
  // The tools' tooltips: their numbered texts whole, only while tooltips are on.
  if (tooltips_enabled && !tooltips_enabled()) return true;
  for (int i = 0; i < kToolCount; ++i) {
    if (watched != buttons_[static_cast<size_t>(i)]) continue;
    // The tooltip texts are numbered in button order, so button i shows text kManualToolTip + i.
    ShowControlTooltip(static_cast<QHelpEvent*>(event)->globalPos(), T(msg::kManualToolTip + i),
                       buttons_[static_cast<size_t>(i)]);
    return true;
  }
  return false;
}

void ManualToolWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QColor(60, 60, 60));
  // A one-pixel outline reaches one pixel beyond the rectangle's width and height; shrinking it by
  // one keeps the right and bottom edges visible, inside the kBorder margin.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ManualToolWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ElideTitle();
}

namespace {

void SetManualIntegration(MainWindow& w, bool on) {
  ManualIntegrationMode& mode = w.manual_mode();
  // A reference to the main window's own pointer, so creating or clearing it here is what
  // RunManualCommand and SyncManualControls see.
  QPointer<ManualToolWindow>& window = w.manual_window();
  if (QToolBar* bar = w.tool_bar(text::kToolBarManualIntegration)) bar->setVisible(on);
  if (on && window == nullptr) {
    window = new ManualToolWindow(mode, &w);
    window->run_command = [&w](int command) {
      w.RunCommand(command, QApplication::keyboardModifiers());
    };
    window->tooltips_enabled = [&w] { return w.tooltips_enabled(); };
    // Undo and redo also while the window should be the active one.
    for (int id : {cmd::kUndoManual, cmd::kRedoManual})
      if (QAction* a = w.action(id)) window->addAction(a);
    window->closed = [&w] { SetManualIntegration(w, false); };
    // Over the left edge of the chromatogram view.
    window->move(w.mapToGlobal(QPoint(60, 90)));
  }
  if (!on && window != nullptr) {
    // The close box may be what called: the window goes once that is over.
    window->hide();
    window->deleteLater();
    // Cleared now, because the QPointer would turn null only when the deferred delete runs. Until
    // then SyncManualControls would still find a window and leave valleys-only enabled.
    window = nullptr;
  }
  // Comes after the pointer is settled: SetOn calls the mode's changed callback, and whatever that
  // reads should find the new window or none.
  mode.SetOn(on);
  if (on) {
    window->show();
    window->raise();
  }
}

}  // namespace

bool RunManualCommand(MainWindow& w, Station& s, int id) {
  ManualIntegrationMode& mode = w.manual_mode();
  switch (id) {
    case cmd::kManualIntegration:
      SetManualIntegration(w, !mode.on());
      return true;
    case cmd::kValleysOnly:
      // Without the tool window the switch stays as it is, matching the disabled action in
      // SyncManualControls; the command still counts as handled.
      if (w.manual_window() != nullptr) mode.SetValleysOnly(!mode.valleys_only());
      return true;
    case cmd::kUndoManual:
    case cmd::kRedoManual: {
      const int k = mode.last_channel();
      // Nothing has been edited yet, so there is nothing to undo or redo, but the command is still
      // this function's own.
      if (k < 0) return true;
      const bool done = id == cmd::kUndoManual ? UndoManualEdit(s.channels(), k, s.integration())
                                               : RedoManualEdit(s.channels(), k, s.integration());
      if (done) w.Redraw(k);
      return true;
    }
    case cmd::kManualUndoAll:
      UndoAllManual(s.channels(), s.integration(), AskOverwriteManual(s.host()));
      w.Redraw(-1);
      // Undo-all goes through none of the mode's setters, so no changed callback runs and the
      // controls are brought in line directly.
      SyncManualControls(w);
      return true;
    default:
      break;
  }
  if (id < cmd::kManualTool0 || id >= cmd::kManualTool0 + ManualToolWindow::kToolCount)
    return false;
  // The offset from kManualTool0 is the ManualTool value, so command 6003 chooses value 3. Button
  // positions use the same numbering, which is why Sync can compare i with the tool.
  mode.SetTool(static_cast<ManualTool>(id - cmd::kManualTool0));
  return true;
}

void SyncManualControls(MainWindow& w) {
  const ManualIntegrationMode& mode = w.manual_mode();
  ManualToolWindow* window = w.manual_window();
  if (QAction* a = w.action(cmd::kManualIntegration)) a->setChecked(mode.on());
  if (QAction* a = w.action(cmd::kValleysOnly)) {
    a->setChecked(mode.valleys_only());
    a->setEnabled(window != nullptr);
  }
  const int chosen = static_cast<int>(mode.tool());
  for (int i = 0; i < ManualToolWindow::kToolCount; ++i) {
    QAction* a = w.action(cmd::kManualTool0 + i);
    if (a != nullptr && a->isCheckable()) a->setChecked(i == chosen);
  }
  if (window != nullptr) window->Sync();
}

}  // namespace corv::ui
