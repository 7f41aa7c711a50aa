/*
 * Shows the stacked runs and lets the user edit the list, the time window and the drawing
 * settings. Handlers change the list, the settings or the y range, and Rebuild then derives the
 * graph, ranges, scene and widgets from them, in that order. The list and settings are references
 * that outlive the window, while the y range is the dialog's own until CloseWindow writes it back.
 * A single-shot timer, armed again by each Rebuild, replaces the OpenGL view when it runs out. The
 * Close button, Escape and the caption's close box all end in CloseWindow, whose callback lets the
 * opener dispose of the dialog.
 */
#include "ui/ThreeDDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <climits>

#include "core/ChromatogramFile.h"
#include "method/SettingsKeys.h"
#include "station/Station.h"
#include "ui/DialogRegistry.h"
#include "ui/Printing.h"
#include "ui/RecordDialogParts.h"
#include "ui/ThreeDPicture.h"
#include "ui/ThreeDSettingsDialog.h"
#include "ui/ThreeDTexts.h"
#include "ui/ThreeDView.h"
#include "ui/UiTexts.h"

namespace corv::ui {

namespace threed_text {

// The constructor calls this before it makes any label. A row holds the id and the text in two
// languages. A single & marks the shortcut letter and a double one shows as a plain ampersand, so
// "Contours && grid" reads "Contours & grid".
void RegisterThreeDTexts() {
  RegisterTexts({
      {kTitle, "3D display", "三维显示"},
      {kAdd, "Add...", "添加..."},
      {kDelete, "&Delete", "删除(&D)"},
      {kMoveUp, "Move &up", "上移(&U)"},
      {kMoveDown, "Move &down", "下移(&D)"},
      {kClear, "&Clear", "清除(&C)"},
      {kSettings, "&Settings...", "设置(&S)..."},
      {kLoad, "Load...", "载入..."},
      {kSave, "Save...", "保存..."},
      {kCopy, "Copy", "复制"},
      {kPrint, "Print", "打印"},
      {kAutoScale, "Auto-scale", "自动缩放"},
      {kZoomIn, "ZoomIn", "放大"},
      {kZoomOut, "ZoomOut", "缩小"},
      {kToChannel1, "To channel 1", "到通道 1"},
      {kClose, "Close", "关闭"},
      {kUnavailable, "3D drawing is unavailable: no OpenGL 3.3 drawing surface could be created.",
       "无法进行三维绘图: 无法创建 OpenGL 3.3 绘图表面。"},
      {kListFilter, "3D files(*.3D)", "三维文件(*.3D)"},
      {kSettingsTitle, "3D display settings", "三维显示设置"},
      {kProjection, "&Projection style", "投影方式(&P)"},
      {kOrthographic, "Orthographic", "正交"},
      {kPerspective, "Perspective", "透视"},
      {kLimits, "Default display &limits", "默认显示范围(&L)"},
      {kMax, "Max:", "最大:"},
      {kMin, "Min:", "最小:"},
      {kMillivolts, "mV", "mV"},
      {kShowSummary, "Show &summary data", "显示汇总数据(&S)"},
      {kShowAreas, "Show area counts", "显示面积计数"},
      {kHardware, "Use hardware acceleration if available", "如可用则使用硬件加速"},
      {kAutosaveEvery, "Autosave and clear every", "自动保存并清除, 每"},
      {kFiles, "files", "个文件"},
      {kDisplayType, "&Display type", "显示类型(&D)"},
      {kLines, "Lines", "线条"},
      {kContours, "Contours", "等高线"},
      {kContoursGrid, "Contours && grid", "等高线和网格"},
      {kBackground, "&Background color...", "背景颜色(&B)..."},
      {kDescriptive, "Descriptive &text", "说明文字(&T)"},
      {kDescription, "Description", "说明"},
      {kFilename, "Filename", "文件名"},
      {kNone, "None", "无"},
      {kAddTitle, "Add chromatograms", "添加色谱图"},
      {kLoadTitle, "Load 3D list", "载入三维列表"},
      {kSaveTitle, "Save 3D list", "保存三维列表"},
  });
}

}  // namespace threed_text

namespace {

using parts::Q;
using parts::T;
namespace tt = threed_text;

// The last channel, counted from 0, serves as the landing place for chromatogram files on their
// way into the list.
constexpr int kChannel6 = kChannelCount - 1;
// Menu items carry this base plus their position, and ShowComponentMenu subtracts it again.
constexpr int kFirstComponentCommand = 5000;

// A magnifier with a plus or a minus: the zoom buttons' pictures.
QIcon ZoomIcon(bool zoom_in) {
  QPixmap pixmap(20, 20);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 2));
  p.setBrush(QColor(230, 240, 255));
  p.drawEllipse(QRectF(2, 2, 11, 11));
  p.drawLine(QPointF(12, 12), QPointF(18, 18));
  p.setPen(QPen(QColor(20, 20, 120), 1.6));
  p.drawLine(QPointF(4.5, 7.5), QPointF(10.5, 7.5));
  if (zoom_in) p.drawLine(QPointF(7.5, 4.5), QPointF(7.5, 10.5));
  return QIcon(pixmap);
}

// Maps Qt's slider actions to the view's scroll actions. Those without a counterpart, such as a
// jump to either end, give nullopt, and OnScroll then leaves the settings alone.
std::optional<view::ScrollAction> ScrollActionOf(int action) {
  using A = QAbstractSlider::SliderAction;
  switch (static_cast<A>(action)) {
    case A::SliderSingleStepSub:
      return view::ScrollAction::LineLeft;
    case A::SliderSingleStepAdd:
      return view::ScrollAction::LineRight;
    case A::SliderPageStepSub:
      return view::ScrollAction::PageLeft;
    case A::SliderPageStepAdd:
      return view::ScrollAction::PageRight;
    case A::SliderMove:
      return view::ScrollAction::Thumb;
    default:
      return std::nullopt;
  }
}

// A Qt scroll bar shows positions minimum .. maximum − page for a range
// minimum .. maximum with that page.
void ApplyBar(QScrollBar* bar, const view::ThreeDBarState& s) {
  // With minimum 0, maximum 1000 and page 200 the bar runs from 0 to 800. A page larger than the
  // range collapses it to the minimum instead of turning it round. The range must be set before
  // the value, because Qt clamps a value to the range in force. Setting the value does not emit
  // actionTriggered, so this cannot loop back into OnScroll.
  const int page = std::max(1, s.page);
  bar->setRange(s.minimum, std::max(s.minimum, s.maximum - s.page));
  bar->setPageStep(page);
  bar->setSingleStep(10);
  bar->setValue(s.position);
  bar->setEnabled(s.enabled);
}

}  // namespace

// The settings reference points into the station's current method, so edits made here change the
// method itself. The controls must exist before Rebuild, which writes to them without null checks;
// only the view may be missing.
ThreeDDialog::ThreeDDialog(Station& station, view::ThreeDList& list, QWidget* parent)
    : QDialog(parent), station_(station), list_(list), settings_(station.method().overall.three_d) {
  tt::RegisterThreeDTexts();
  setObjectName("ThreeD");
  setWindowTitle(T(tt::kTitle));
  setModal(false);
  stop_start_ = new QTimer(this);
  stop_start_->setSingleShot(true);
  // A closed dialog lives on until its deferred deletion, and must not build a new view in that
  // time.
  connect(stop_start_, &QTimer::timeout, this, [this] {
    if (!closed_) RestartView();
  });
  BuildControls();
  // The opening rule: the stored y range, the projection, the background
  // and the Auto-scale box from the settings.
  ranges_ = view::OpeningRanges(settings_, station_.channels()[0]);
  // setChecked does not emit clicked, the signal ToggleAutoScale is tied to, so setting the box
  // from code never writes back to the settings.
  auto_scale_->setChecked(settings_.autoscale != 0);
  MakeView();
  Rebuild();
}

ThreeDDialog::~ThreeDDialog() = default;

// Builds the widgets once and connects them. The numeric ids go into both the object name and a
// property, so a control can be found by either.
void ThreeDDialog::BuildControls() {
  auto* main = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  view_holder_ = new QWidget(this);
  view_holder_->setMinimumSize(480, 360);
  view_stack_ = new QStackedLayout(view_holder_);
  unavailable_ = new QLabel(T(tt::kUnavailable), view_holder_);
  unavailable_->setObjectName("unavailable");
  unavailable_->setAlignment(Qt::AlignCenter);
  unavailable_->setWordWrap(true);
  unavailable_->setFrameShape(QFrame::StyledPanel);
  view_stack_->addWidget(unavailable_);
  left->addWidget(view_holder_, 1);

  const auto make_bar = [this](view::ThreeDBar id) {
    auto* bar = new QScrollBar(Qt::Horizontal, this);
    const int number = static_cast<int>(id);
    bar->setObjectName(QString("bar%1").arg(number));
    bar->setProperty(kControlIdProperty, number);
    // actionTriggered reports what the user does to the bar. valueChanged would also fire when
    // RefreshBars sets the position from code.
    connect(bar, &QScrollBar::actionTriggered, this, [this, id](int a) { OnScroll(id, a); });
    // The slot is the id's distance from Start. RefreshBars fills the slots as start, window, end,
    // so the enum values must stay consecutive in that order.
    bars_[number - static_cast<int>(view::ThreeDBar::Start)] = bar;
    return bar;
  };
  const auto make_text = [this](int id) {
    auto* label = new QLabel("0.000", this);
    label->setObjectName(QString("text%1").arg(id));
    label->setProperty(kControlIdProperty, id);
    // Room for the longest expected number keeps the bars from shifting as the times change.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance("0000.000"));
    return label;
  };
  left->addWidget(make_bar(view::ThreeDBar::Window));
  auto* ends = new QHBoxLayout;
  start_text_ = make_text(1018);
  end_text_ = make_text(1019);
  end_text_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ends->addWidget(start_text_);
  ends->addWidget(make_bar(view::ThreeDBar::Start), 1);
  ends->addSpacing(12);
  ends->addWidget(make_bar(view::ThreeDBar::End), 1);
  ends->addWidget(end_text_);
  left->addLayout(ends);
  main->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  list_box_ = new QListWidget(this);
  list_box_->setObjectName("list1213");
  list_box_->setProperty(kControlIdProperty, 1213);
  list_box_->setMinimumWidth(180);
  connect(list_box_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Clearing and refilling the box also changes its current row. Without this test a refresh
    // would overwrite the list's selection and call Rebuild from within itself.
    if (refreshing_) return;
    list_.Select(row);
    Rebuild();
  });
  right->addWidget(list_box_, 1);
  auto* grid = new QGridLayout;
  const auto button = [this](int text, int id, void (ThreeDDialog::*action)()) {
    QPushButton* b = parts::Button(this, text, id);
    connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    return b;
  };
  grid->addWidget(button(tt::kAdd, 1221, &ThreeDDialog::AddFiles), 0, 0);
  grid->addWidget(button(tt::kDelete, 1220, &ThreeDDialog::DeleteEntry), 0, 1);
  grid->addWidget(button(tt::kMoveUp, 1214, &ThreeDDialog::MoveUp), 1, 0);
  grid->addWidget(button(tt::kMoveDown, 1216, &ThreeDDialog::MoveDown), 1, 1);
  grid->addWidget(button(tt::kClear, 1215, &ThreeDDialog::ClearList), 2, 0);
  grid->addWidget(button(tt::kSettings, 1212, &ThreeDDialog::EditSettings), 2, 1);
  grid->addWidget(button(tt::kLoad, 1227, &ThreeDDialog::LoadList), 3, 0);
  grid->addWidget(button(tt::kSave, 1228, &ThreeDDialog::SaveList), 3, 1);
  grid->addWidget(button(tt::kCopy, 1223, &ThreeDDialog::CopyPicture), 4, 0);
  grid->addWidget(button(tt::kPrint, 1222, &ThreeDDialog::PrintPicture), 4, 1);
  right->addLayout(grid);

  auto* scale = new QHBoxLayout;
  auto_scale_ = new QCheckBox(T(tt::kAutoScale), this);
  auto_scale_->setObjectName("check1224");
  auto_scale_->setProperty(kControlIdProperty, 1224);
  connect(auto_scale_, &QCheckBox::clicked, this, [this] { ToggleAutoScale(); });
  scale->addWidget(auto_scale_);
  scale->addStretch();
  for (const bool in : {true, false}) {
    auto* b = new QToolButton(this);
    const int id = in ? 1225 : 1226;
    b->setObjectName(QString("button%1").arg(id));
    b->setProperty(kControlIdProperty, id);
    b->setIcon(ZoomIcon(in));
    b->setToolTip(T(in ? tt::kZoomIn : tt::kZoomOut));
    b->setAccessibleName(T(in ? tt::kZoomIn : tt::kZoomOut));
    connect(b, &QToolButton::clicked, this, [this, in] { Zoom(in); });
    scale->addWidget(b);
  }
  right->addLayout(scale);
  right->addWidget(button(tt::kToChannel1, 1021, &ThreeDDialog::ToChannel1));
  right->addStretch();
  right->addWidget(button(tt::kClose, 2, &ThreeDDialog::CloseWindow));
  main->addLayout(right);
}

// Replaces the view, or leaves view_ null and shows the label when OpenGL cannot be had. The
// picture methods and Rebuild take a null view_ as the sign that there is nothing to draw on, so
// it is cleared before the early return.
void ThreeDDialog::MakeView() {
  if (view_ != nullptr) {
    view_stack_->removeWidget(view_);
    delete view_;
    view_ = nullptr;
  }
  // Asked for before the first context: Mesa reads it when it loads.
  RequestSoftwareRenderer(settings_.hardware == 0);
  if (!OpenGlAvailable()) {
    view_stack_->setCurrentWidget(unavailable_);
    return;
  }
  view_ = new ThreeDView(view_holder_);
  view_->camera().perspective = settings_.projection_type == 1;
  view_->SetBackground(BackColour(settings_.back_color));
  view_->on_right_release = [this](const QPoint& global) { ShowComponentMenu(global); };
  view_->SetScene(&scene_);
  view_stack_->addWidget(view_);
  view_stack_->setCurrentWidget(view_);
}

// The old view's camera is lost with it; the projection and background come back from the
// settings. Rebuild arms the timer again, so with a positive interval the restart repeats for as
// long as the window stays open.
void ThreeDDialog::RestartView() {
  MakeView();
  Rebuild();
}

// Call this after any change to the list, the settings or the y range. The old ranges are an input
// to the new ones, so the call order matters: the graph first, then the ranges, then the scene
// made from both.
void ThreeDDialog::Rebuild() {
  view::BuildGraphData(list_, settings_, graph_);
  ranges_ = view::AxisRangesFor(graph_, ranges_);
  const ChannelTable& channels = station_.channels();
  // The cast comes before the division so that the fraction survives: a converted time of 12345
  // becomes 12.345, not 12.
  const double start = static_cast<double>(channels.SamplesToMm(graph_.start)) / 1000.0;
  const double end = static_cast<double>(channels.SamplesToMm(graph_.end)) / 1000.0;
  view::BuildScene(graph_, ranges_, start, end, scene_);
  if (view_ != nullptr) {
    view_->camera().perspective = settings_.projection_type == 1;
    view_->SetBackground(BackColour(settings_.back_color));
    // The view is given the address of scene_, which was rebuilt in place, so it has to be told
    // again although the pointer is the same.
    view_->SetScene(&scene_);
  }
  auto_scale_->setChecked(settings_.autoscale != 0);
  RefreshListBox();
  RefreshBars();
  // Each rebuild starts the interval afresh, so it is measured from the last change and not from
  // the opening.
  RestartTimer();
}

// The guard covers the row selection too, since setCurrentRow also emits currentRowChanged. A
// selection of -1 leaves the box with no current row.
void ThreeDDialog::RefreshListBox() {
  refreshing_ = true;
  list_box_->clear();
  for (const view::ThreeDEntry& e : list_.entries()) list_box_->addItem(Q(view::EntryFileName(e)));
  list_box_->setCurrentRow(list_.selected());
  refreshing_ = false;
}

// Positions and texts come from the settings and the smallest sample count in the list, not from
// the widgets, so this also undoes a bar movement that the settings did not take over.
void ThreeDDialog::RefreshBars() {
  const int32_t m = list_.SmallestCount();
  const view::ThreeDBars b = view::ThreeDScrollBars(settings_, m);
  ApplyBar(bars_[0], b.start);
  ApplyBar(bars_[1], b.window);
  ApplyBar(bars_[2], b.end);
  const ChannelTable& channels = station_.channels();
  start_text_->setText(Q(view::ThreeDTimeText(channels, settings_.min_x, list_.empty())));
  end_text_->setText(Q(view::ThreeDTimeText(channels, settings_.max_x, list_.empty())));
}

// Takes a control id, not an index; an id outside the three bars gives null.
QScrollBar* ThreeDDialog::scroll_bar(int id) const {
  const int i = id - static_cast<int>(view::ThreeDBar::Start);
  return i >= 0 && i < 3 ? bars_[i] : nullptr;
}

QLabel* ThreeDDialog::time_text(int id) const {
  return id == 1018 ? start_text_ : id == 1019 ? end_text_ : nullptr;
}

void ThreeDDialog::OnScroll(view::ThreeDBar bar, int action) {
  const std::optional<view::ScrollAction> a = ScrollActionOf(action);
  if (!a) return;
  QScrollBar* widget = scroll_bar(static_cast<int>(bar));
  // When Qt emits this signal the slider position already includes the action but value() is still
  // the old one, so the position is what a thumb drag has to be read from. Rebuild runs only if
  // the settings really moved.
  if (view::ScrollThreeD(bar, *a, widget->sliderPosition(), settings_, list_.SmallestCount()))
    Rebuild();
  // The slider applies the action itself after this signal: put it back.
  QTimer::singleShot(0, this, [this] { RefreshBars(); });
}

// Zero or a negative number of seconds turns the periodic restart off. Starting a timer that is
// already running begins its interval again.
void ThreeDDialog::RestartTimer() {
  const int seconds = station_.settings().Read(settings::kDisplay3DStopStart);
  if (seconds <= 0) {
    stop_start_->stop();
    return;
  }
  // The interval is an int in milliseconds. Capping the seconds at INT_MAX / 1000, which is
  // 2147483, gives at most 2147483000 and avoids overflow.
  stop_start_->start(std::min(seconds, INT_MAX / 1000) * 1000);
}

// A modal dialog runs its own event loop, in which the timer could fire and replace the view
// underneath it. The timer is armed again even after a cancel. The callable must return a value,
// because its result is stored and passed on.
template <typename F>
auto ThreeDDialog::WithTimerStopped(F&& f) {
  stop_start_->stop();
  auto result = f();
  RestartTimer();
  return result;
}

std::string ThreeDDialog::WorkingDir() const {
  return station_.program_dir();
}

// The hooks capture this dialog, so they must not be kept beyond its life. The load hook reports
// success only for a complete kChromRead result.
view::ThreeDFileHooks ThreeDDialog::FileHooks() {
  view::ThreeDFileHooks hooks;
  hooks.load_channel6 = [this](const std::string& path, bool ascii) {
    ChromatogramContext& ctx = station_.chromatograms();
    const bool was = ctx.options.ascii;
    // The ascii option belongs to the station's shared context, so it is set for this one read and
    // put back whatever the result.
    ctx.options.ascii = ascii;
    const int read = ReadChromatogram(ctx, kChannel6, path);
    ctx.options.ascii = was;
    return read == kChromRead;
  };
  hooks.release_channel6 = [this] { AfterChannel6(); };
  return hooks;
}

// Drops the samples once a file has passed through the channel and has its empty trace redrawn.
// What the channel held before the load is not restored.
void ThreeDDialog::AfterChannel6() {
  FreeSampleBuffer(station_.channels()[kChannel6]);
  station_.host().RequestRedraw(kChannel6);
}

// The file names come from the test seam if it is set, else from the dialog. An empty result means
// cancelled and changes nothing.
void ThreeDDialog::AddFiles() {
  const std::vector<std::string> paths = WithTimerStopped([this] {
    if (ask_chromatograms) return ask_chromatograms();
    const QStringList filters = {T(text::kBinaryFilter) + " (*.chr *.CHR)",
                                 T(text::kAsciiFilter) + " (*.asc *.ASC)",
                                 T(text::kAllFilter) + " (*)"};
    const QStringList chosen =
        QFileDialog::getOpenFileNames(this, T(tt::kAddTitle), Q(WorkingDir()), filters.join(";;"));
    std::vector<std::string> names;
    for (const QString& name : chosen) names.push_back(name.toStdString());
    return names;
  });
  if (paths.empty()) return;
  view::AddThreeDFiles(paths, list_, settings_, station_.channels(), FileHooks());
  Rebuild();
}

// This and the two moves rebuild only when the list reports a change, so a press without effect
// neither redraws nor restarts the timer.
void ThreeDDialog::DeleteEntry() {
  if (list_.DeleteSelected()) Rebuild();
}

void ThreeDDialog::MoveUp() {
  if (list_.MoveSelectedUp()) Rebuild();
}

void ThreeDDialog::MoveDown() {
  if (list_.MoveSelectedDown()) Rebuild();
}

void ThreeDDialog::ClearList() {
  list_.Clear();
  Rebuild();
}

// The dialog object outlives its exec call so that Store can read the accepted values into both
// the settings and the y range. On a cancel Store is not called.
void ThreeDDialog::EditSettings() {
  ThreeDSettingsDialog dialog(settings_, ranges_, this);
  const bool accepted = WithTimerStopped([&] {
    if (exec_settings) return exec_settings(dialog);
    return ExecDialog(&dialog, "ThreeDSettings") == QDialog::Accepted;
  });
  if (!accepted) return;
  dialog.Store(settings_, ranges_);
  Rebuild();
}

// An empty path stands for cancel. After a load attempt the rebuild is unconditional, so the
// window shows whatever the list and settings then hold.
void ThreeDDialog::LoadList() {
  const std::string path = WithTimerStopped([this] {
    if (ask_list_file) return ask_list_file(false);
    QFileDialog dialog(this, T(tt::kLoadTitle), Q(WorkingDir()));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("3D");
    // Both spellings of the extension are listed because file systems may tell upper from lower
    // case.
    dialog.setNameFilters({T(tt::kListFilter) + " (*.3D *.3d)", T(text::kAllFilter) + " (*)"});
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().front().toStdString()
               : std::string();
  });
  if (path.empty()) return;
  view::LoadThreeDList(path, WorkingDir(), list_, settings_, station_.channels(), FileHooks(),
                       station_.host());
  Rebuild();
}

void ThreeDDialog::SaveList() {
  const std::string path = WithTimerStopped([this] {
    if (ask_list_file) return ask_list_file(true);
    QFileDialog dialog(this, T(tt::kSaveTitle), Q(WorkingDir()));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets .3D.
    dialog.setDefaultSuffix("3D");
    dialog.setNameFilters({T(tt::kListFilter) + " (*.3D *.3d)", T(text::kAllFilter) + " (*)"});
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().front().toStdString()
               : std::string();
  });
  if (!path.empty()) view::SaveThreeDList(path, list_, station_.host());
}

// Works on a copy of the camera, so the print flag does not reach the view on screen. A thickness
// of 3 is drawn 6 wide at double size, and a thickness of 0 counts as 1.
QImage ThreeDDialog::CopyImage() {
  if (view_ == nullptr) return {};
  ThreeDCamera camera = view_->camera();
  camera.print = true;
  const float width = static_cast<float>(std::max(1, station_.method().overall.chrom_thickness));
  // Twice the view's size, with lines and text to match.
  return view_->RenderImage(view_->size() * 2, camera, Qt::white, 2 * width, 2.0);
}

QImage ThreeDDialog::PrintImage() {
  if (view_ == nullptr) return {};
  ThreeDCamera camera = view_->camera();
  camera.print = true;
  // A factor of 0 becomes 1 and one of 20 becomes 8, which bounds the bitmap's memory. At factor 4
  // a 600 x 400 view gives 2400 x 1600 pixels.
  const int factor = std::clamp(station_.settings().Read(settings::kPrint3DResolutionFactor), 1, 8);
  const float width = static_cast<float>(std::max(1, station_.method().overall.chrom_thickness));
  return view_->RenderImage(view_->size() * factor, camera, Qt::white, width, factor);
}

// A null image leaves the clipboard's contents as they were.
void ThreeDDialog::CopyPicture() {
  const QImage image = CopyImage();
  if (!image.isNull()) QGuiApplication::clipboard()->setImage(image);
  Rebuild();
}

void ThreeDDialog::PrintPicture() {
  // The picture is rendered before the job starts and captured by value, so printing does not need
  // the view. Without OpenGL the image is null and PrintThreeDPicture aborts the document; the
  // holder's size only stands in for the missing view's.
  const QSize view_size = view_ != nullptr ? view_->size() : view_holder_->size();
  const QImage image = PrintImage();
  PrintJob job;
  job.what = tt::kDocumentName;
  job.print = [image, view_size](PrintContext&, view::PrintDevice& device) {
    return PrintThreeDPicture(device, image, view_size.width(), view_size.height());
  };
  WithTimerStopped([&] { return RunPrintJob(this, station_, std::move(job)); });
  Rebuild();
}

void ThreeDDialog::ToggleAutoScale() {
  settings_.autoscale = auto_scale_->isChecked() ? 1 : 0;
  Rebuild();
}

void ThreeDDialog::Zoom(bool zoom_in) {
  view::ZoomThreeD(ranges_, settings_, zoom_in);
  Rebuild();
}

// A negative selection means no entry is chosen. Only channel 1 changes, so its own redraw is
// requested and the 3D scene stays as it is.
void ThreeDDialog::ToChannel1() {
  const int selected = list_.selected();
  if (selected < 0) return;
  view::EntryToChannel(list_[static_cast<size_t>(selected)], station_.channels()[0]);
  station_.host().RequestRedraw(0);
}

std::unique_ptr<QMenu> ThreeDDialog::ComponentMenu() {
  const Channel& channel1 = station_.channels()[0];
  if (channel1.components.empty() || list_.empty()) return nullptr;
  auto menu = std::make_unique<QMenu>(this);
  menu->setObjectName("ComponentMenu");
  int i = 0;
  for (const ComponentEntry& c : channel1.components) {
    QAction* a = menu->addAction(Q(c.name.str()));
    // The third component, at position 2, carries 5002.
    a->setData(kFirstComponentCommand + i++);
  }
  return menu;
}

// The menu waits in its own event loop, so the index is checked against the components as they are
// now. They are reached by stepping an iterator from the start.
void ThreeDDialog::WindowFromComponent(int index) {
  const auto& components = station_.channels()[0].components;
  if (index < 0 || static_cast<size_t>(index) >= components.size()) return;
  view::WindowFromComponent(*std::next(components.begin(), index), station_.channels(), settings_);
  Rebuild();
}

void ThreeDDialog::ShowComponentMenu(const QPoint& global) {
  std::unique_ptr<QMenu> menu = ComponentMenu();
  if (!menu) return;
  QAction* chosen = menu->exec(global);
  // exec returns null when the menu is dismissed without a choice.
  if (chosen != nullptr) WindowFromComponent(chosen->data().toInt() - kFirstComponentCommand);
}

// Safe to call repeatedly: later calls return at once, so the y range is stored and on_closed runs
// a single time.
void ThreeDDialog::CloseWindow() {
  if (closed_) return;
  closed_ = true;
  stop_start_->stop();
  // The view's y range is kept for the next opening.
  settings_.min_y = ranges_.y_lo;
  settings_.max_y = ranges_.y_hi;
  hide();
  // Comes last because the callback may schedule this dialog's deletion.
  if (on_closed) on_closed();
}

void ThreeDDialog::closeEvent(QCloseEvent* event) {
  CloseWindow();
  event->accept();
}

// Escape arrives here. QDialog's own reject is not called, so no finished or rejected signal is
// emitted; on_closed is the notice of closing.
void ThreeDDialog::reject() {
  CloseWindow();
}

// A press on the dialog's own background moves the window, as a drag of
// its caption would.
void ThreeDDialog::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
  // Where the window system takes over the move, nothing more is needed. Otherwise the mouse
  // handlers below move the window by hand.
  if (windowHandle() != nullptr && windowHandle()->startSystemMove()) return;
  dragging_ = true;
  // The offset is the press point relative to the window's corner. A press at (500, 300) on a
  // window at (420, 260) stores (80, 40), and a cursor then at (510, 300) puts the corner at (430,
  // 260).
  drag_offset_ = event->globalPosition().toPoint() - pos();
}

void ThreeDDialog::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) move(event->globalPosition().toPoint() - drag_offset_);
}

void ThreeDDialog::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QDialog::mouseReleaseEvent(event);
}

}  // namespace corv::ui
