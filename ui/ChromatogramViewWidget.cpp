/*
 * Puts a view::ChromatogramView on screen as a Qt widget: the view decides what is drawn, hit and
 * scrolled, and the handlers here feed it events and show the result. Drawing goes into image_,
 * which is kept between events; paintEvent only copies it out and lays the rubber line over it. A
 * handler calls the view, then runs Repaint when a change is reported or Relayout when the view
 * has left a layout request. Presses, moves and releases are ignored until a first Repaint has
 * created image_. Popup items and double-clicks share one set of item numbers, which OpenDialog
 * passes to the open_dialog callback.
 */
#include "ui/ChromatogramViewWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include "core/Messages.h"
#include "core/Paths.h"
#include "integration/ManualHistory.h"
#include "method/OverallSettings.h"
#include "postrun/Postrun.h"
#include "quant/ComponentTable.h"
#include "station/Station.h"
#include "ui/DialogRegistry.h"
#include "ui/OverlayScaleDialog.h"
#include "ui/QtHost.h"
#include "ui/TooltipTable.h"
#include "ui/UiTexts.h"
#include "ui/ViewWidgetTexts.h"
#include "ui/canvas/Picture.h"
#include "ui/canvas/QtCanvas.h"
#include "view/StationView.h"

namespace corv::ui {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Shift comes first and Ctrl second, because view::Modifiers is filled by position. Other modifier
// keys are dropped here.
view::Modifiers ModifiersOf(Qt::KeyboardModifiers m) {
  return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier)};
}

// The margin buttons' pictures: a magnifier with plus or minus, a zero and
// a zero with "T".
QIcon ButtonIcon(view::MarginButton kind) {
  QPixmap pixmap(24, 24);
  pixmap.fill(QColor(225, 225, 225));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 1.6));
  switch (kind) {
    case view::MarginButton::ZoomIn:
    case view::MarginButton::ZoomOut:
      p.drawEllipse(QRectF(3, 3, 12, 12));
      p.drawLine(QPointF(13.5, 13.5), QPointF(20, 20));
      p.drawLine(QPointF(6, 9), QPointF(12, 9));
      // The upright stroke turns the minus into a plus; the rest of the magnifier is the same for
      // both buttons.
      if (kind == view::MarginButton::ZoomIn) p.drawLine(QPointF(9, 6), QPointF(9, 12));
      break;
    case view::MarginButton::Zero:
    case view::MarginButton::Zero100T: {
      QFont f = p.font();
      f.setPixelSize(kind == view::MarginButton::Zero ? 15 : 10);
      f.setBold(true);
      p.setFont(f);
      p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter,
                 kind == view::MarginButton::Zero ? "0" : "0T");
      break;
    }
  }
  return QIcon(pixmap);
}

// Arrow leaves the switch and ends at the common return, as would a value without a case, so an
// unmapped shape shows the ordinary arrow.
Qt::CursorShape CursorOf(view::PointerShape shape) {
  switch (shape) {
    case view::PointerShape::ZeroLine:
      return Qt::SizeVerCursor;
    case view::PointerShape::RetentionStart:
      return Qt::SplitHCursor;
    case view::PointerShape::RetentionEnd:
      return Qt::SizeHorCursor;
    case view::PointerShape::RetentionMove:
      return Qt::SizeAllCursor;
    case view::PointerShape::RetentionCopy:
      return Qt::DragCopyCursor;
    case view::PointerShape::ManualIntegration:
      return Qt::PointingHandCursor;
    case view::PointerShape::Zoom:
      return Qt::CrossCursor;
    case view::PointerShape::Arrow:
      break;
  }
  return Qt::ArrowCursor;
}

// Shows one rectangle of the view's picture at its own place.
class PictureCover : public QWidget {
 public:
  // Keeps a reference to the picture, so the QImage object must outlive the cover. Mouse events
  // pass through to the widget below, which keeps a drag going while the pointer crosses the
  // cover. The cover starts hidden, and SyncInfoBox decides when it shows.
  PictureCover(const QImage& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The picture starts at the parent's top left corner, so the cover's geometry in the parent is
    // also its source rectangle. A cover at (100, 40) of 80 by 30 pixels shows exactly those
    // pixels of the picture.
    p.drawImage(QPoint(0, 0), picture_, geometry());
  }

 private:
  const QImage& picture_;
};

}  // namespace

// The view is built from the station's sources before any control exists. Buttons and bars are
// made once for all channels and only moved, shown or hidden later by PlaceControls, so a layout
// change never creates or deletes a control.
ChromatogramViewWidget::ChromatogramViewWidget(Station& station, QtHost& host, QWidget* parent)
    : QWidget(parent),
      station_(station),
      host_(host),
      view_(std::make_unique<view::ChromatogramView>(view::StationViewSources(station))) {
  RegisterViewWidgetTexts();
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The view needs a canvas to measure with, and image_ is still null at this point, so a small
  // throwaway image serves.
  QImage probe(8, 8, QImage::Format_RGB32);
  {
    QtCanvas canvas(probe);
    view_->MeasureLayoutUnits(canvas);
  }
  const auto make_button = [this](view::MarginButton kind, int k) {
    auto* b = new QToolButton(this);
    b->setIcon(ButtonIcon(kind));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(24, 24);
    b->setAutoRaise(false);
    // Without this a click would take the keyboard focus from the view, and focusOutEvent would
    // then drop the held D and A keys.
    b->setFocusPolicy(Qt::NoFocus);
    // Kind plus channel index makes one number per button. eventFilter looks up the tooltip text
    // by it, and margin_button takes it apart again.
    b->setProperty(kControlIdProperty, static_cast<int>(kind) + k);
    b->installEventFilter(this);
    b->hide();
    connect(b, &QToolButton::clicked, this, [this, kind, k] { OnButton(kind, k); });
    return b;
  };
  for (int k = 0; k < kChannelCount; ++k) {
    const size_t i = static_cast<size_t>(k);
    zoom_in_[i] = make_button(view::MarginButton::ZoomIn, k);
    zoom_out_[i] = make_button(view::MarginButton::ZoomOut, k);
    zero_[i] = make_button(view::MarginButton::Zero, k);
    zero100_[i] = make_button(view::MarginButton::Zero100T, k);
  }
  const auto make_bar = [this](view::ScrollBarId id) {
    auto* bar = new QScrollBar(Qt::Horizontal, this);
    bar->setProperty(kControlIdProperty, static_cast<int>(id));
    bar->setFocusPolicy(Qt::NoFocus);
    bar->installEventFilter(this);
    // The action is wanted here, not the new value: the view does the scrolling, and the bars are
    // set back afterwards from the view's own position.
    connect(bar, &QScrollBar::actionTriggered, this,
            [this, id](int action) { OnScrollAction(id, action); });
    return bar;
  };
  left_ = make_bar(view::ScrollBarId::Left);
  middle_ = make_bar(view::ScrollBarId::Middle);
  right_ = make_bar(view::ScrollBarId::Right);
  // image_ is still null here, but the cover refers to the member itself and so sees every picture
  // Repaint later puts into it.
  info_cover_ = new PictureCover(image_, this);
}

ChromatogramViewWidget::~ChromatogramViewWidget() = default;

// The order matters: the view computes its places for the new size first, Repaint draws with them,
// and PlaceControls then moves the child widgets to the same places.
void ChromatogramViewWidget::Relayout() {
  view_->RelayoutView(width(), height());
  Repaint();
  PlaceControls();
}

// Draws the whole picture afresh and brings scroll bars and information box in line with it. The
// size is kept at 1 by 1 or more, because a QImage without width or height is null and can't be
// painted on.
void ChromatogramViewWidget::Repaint() {
  const QSize size(std::max(1, width()), std::max(1, height()));
  // A new image is made only when the size changes. The assignment replaces the contents of
  // image_, not the object, so the reference held by the cover stays valid.
  if (image_.size() != size) image_ = QImage(size, QImage::Format_RGB32);
  {
    QtCanvas canvas(image_);
    view_->PaintView(canvas);
  }
  SyncScrollBars();
  SyncInfoBox();
  update();
}

// Child widgets are painted over their parent, so margin buttons and scroll bars would hide an
// information box that is drawn only in the picture. The cover is a child too: raised above the
// others, it shows the box's part of the picture again. It appears only during an InfoBox or
// ZoomRect drag with a box of non-zero size.
void ChromatogramViewWidget::SyncInfoBox() {
  const view::DragState& drag = view_->drag();
  const view::Rect& box = drag.info_box;
  const bool shown =
      box.width() > 0 && box.height() > 0 &&
      (drag.kind == view::DragKind::InfoBox || drag.kind == view::DragKind::ZoomRect);
  if (!shown) {
    info_cover_->hide();
    return;
  }
  info_cover_->setGeometry(ToQRect(box));
  info_cover_->raise();
  info_cover_->show();
  info_cover_->update();
}

// The cheap path for new data: the view adds to the picture already there. When it answers that
// the picture can't be kept, a full Repaint replaces it.
void ChromatogramViewWidget::ExtendTraces() {
  if (image_.isNull()) return;
  bool kept = false;
  {
    QtCanvas canvas(image_);
    kept = view_->ExtendTraces(canvas);
  }
  if (!kept) return Repaint();
  update();
}

void ChromatogramViewWidget::UpdateReadouts() {
  if (image_.isNull()) return;
  bool kept = false;
  {
    QtCanvas canvas(image_);
    // Between runs the tick extends nothing, but a post-run or a refresh may
    // have integrated a channel afresh: that shows here.
    kept = view_->ExtendTraces(canvas);
    // Readouts are drawn only onto a picture that was kept; otherwise the Repaint below would
    // overwrite them at once.
    if (kept) view_->UpdateReadouts(canvas, false);
  }
  if (!kept) return Repaint();
  update();
}

// Needs the places of a finished layout. A control is shown only when its channel is displayed and
// the view has marked its buttons visible.
void ChromatogramViewWidget::PlaceControls() {
  for (int k = 0; k < kChannelCount; ++k) {
    const size_t i = static_cast<size_t>(k);
    const view::ButtonPlaces& b = view_->buttons(k);
    const bool shown = b.visible && station_.channels()[k].display;
    const auto place = [shown](QToolButton* button, const view::Rect& r, bool wanted) {
      button->setVisible(shown && wanted);
      if (shown && wanted) button->setGeometry(r.left, r.top, 24, std::max(1, r.height()));
    };
    place(zoom_in_[i], b.zoom_in, true);
    place(zoom_out_[i], b.zoom_out, true);
    // Both zero buttons have the same rectangle; absorbance decides which of the two is seen, so
    // they never overlap.
    place(zero_[i], b.zero, !b.absorbance);
    place(zero100_[i], b.zero, b.absorbance);
  }
  const view::ScrollPlaces& s = view_->scroll_places();
  // With no channel displayed the scroll bars are hidden, even if the view still holds places for
  // them.
  bool any = false;
  for (const Channel& c : station_.channels()) any = any || c.display;
  for (auto [bar, r] : {std::pair{left_, s.left}, {middle_, s.middle}, {right_, s.right}}) {
    bar->setVisible(any && r.width() > 0 && r.height() > 0);
    bar->setGeometry(ToQRect(r));
  }
}

// Sets the bars from the view's state, after each Repaint and after each scroll action. The
// syncing_ flag makes OnScrollAction ignore anything the bars signal meanwhile, so that setting a
// bar can't scroll the view.
void ChromatogramViewWidget::SyncScrollBars() {
  const view::ScrollPlaces& s = view_->scroll_places();
  syncing_ = true;
  // While the user holds the thumb, its range and value are left alone; otherwise it would be
  // pulled from under the pointer.
  if (!middle_->isSliderDown()) {
    middle_->setRange(s.minimum, std::max(s.minimum, s.maximum));
    middle_->setPageStep(s.page);
    middle_->setValue(s.position);
  }
  // The margin bars only step: their thumb rests in the middle.
  for (QScrollBar* bar : {left_, right_}) {
    // Resting at 1 in 0..2 leaves one step free on either side. A click moves the bar to 0 or 2
    // and this puts it back to 1, so the next click in the same direction has room again.
    bar->setRange(0, 2);
    bar->setPageStep(1);
    bar->setValue(1);
  }
  syncing_ = false;
}

// Translates Qt's slider action into the view's own and lets the view scroll. An action without a
// counterpart leaves the optional empty and is ignored.
void ChromatogramViewWidget::OnScrollAction(view::ScrollBarId id, int action) {
  using A = QAbstractSlider::SliderAction;
  std::optional<view::ScrollAction> a;
  switch (static_cast<A>(action)) {
    case A::SliderSingleStepSub:
      a = view::ScrollAction::LineLeft;
      break;
    case A::SliderSingleStepAdd:
      a = view::ScrollAction::LineRight;
      break;
    case A::SliderPageStepSub:
      a = view::ScrollAction::PageLeft;
      break;
    case A::SliderPageStepAdd:
      a = view::ScrollAction::PageRight;
      break;
    case A::SliderToMinimum:
      a = view::ScrollAction::Top;
      break;
    case A::SliderToMaximum:
      a = view::ScrollAction::Bottom;
      break;
    case A::SliderMove:
      a = view::ScrollAction::Thumb;
      break;
    default:
      break;
  }
  if (!a || syncing_) return;
  // The slider position already includes the user's move when the signal arrives, while value()
  // still holds the old one. It is read from the middle bar whichever bar acted, since the margin
  // bars only step.
  const int position = middle_->sliderPosition();
  if (view_->Scroll(id, *a, position)) Repaint();
  // The slider applies the action itself after this signal: put it back.
  QTimer::singleShot(0, this, [this] { SyncScrollBars(); });
}

void ChromatogramViewWidget::OnButton(view::MarginButton button, int channel) {
  // The clicked signal carries no modifiers, so Shift is read from the application at the time of
  // the click.
  const bool shift = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
  if (view_->PressButton(button, channel, shift)) Repaint();
  setFocus();
}

// The layout is done right here, so the view's request is taken and dropped. Left pending, it
// would be found by the next mouse release, which would lay out again and call display_changed.
// This method doesn't call display_changed itself.
void ChromatogramViewWidget::ShowOnlyChannel(int channel) {
  view_->ShowOnlyChannel(channel);
  view_->TakeLayoutRequest();
  Relayout();
}

void ChromatogramViewWidget::ToggleDisplay(int channel) {
  view_->ToggleDisplay(channel);
  view_->TakeLayoutRequest();
  Relayout();
}

// Does nothing when the view has no zoom to undo. Otherwise it lays out at once and, unlike
// ShowOnlyChannel and ToggleDisplay, tells the owner through display_changed, if that is set.
void ChromatogramViewWidget::Unzoom() {
  if (!view_->Unzoom()) return;
  view_->TakeLayoutRequest();
  Relayout();
  if (display_changed) display_changed();
}

// Outside every channel the hit test gives a negative number, and the current channel is used in
// its place.
int ChromatogramViewWidget::ChannelUnderPointer() const {
  const QPoint at = mapFromGlobal(QCursor::pos());
  const int k = view_->HitTest(at.x(), at.y());
  return k >= 0 ? k : station_.channels().current_channel;
}

void ChromatogramViewWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (image_.isNull())
    p.fillRect(rect(), Qt::lightGray);
  else
    p.drawImage(0, 0, image_);
  // The rubber line of draw and reverse lies over the picture, inverted so
  // that it shows on any colour; it goes with the next paint after release.
  if (rubber_.active()) {
    // XOR with white inverts each pixel: a light (225, 225, 225) becomes (30, 30, 30). The line is
    // never drawn into image_, so moving it needs no erasing, only another paint.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(rubber_.x0, rubber_.y0, rubber_.x1, rubber_.y1);
  }
}

// The view asks through the stored function whether manual integration is on, so a later change in
// the mode shows without another call. The pointer is kept in both places and not owned: the mode
// must live as long as it is set here. Null switches manual integration off.
void ChromatogramViewWidget::SetManualMode(ManualIntegrationMode* mode) {
  manual_ = mode;
  view_->sources().manual_integration = [mode] { return mode != nullptr && mode->Active(); };
}

void ChromatogramViewWidget::resizeEvent(QResizeEvent*) {
  Relayout();
}

void ChromatogramViewWidget::SetShape(int x, int y) {
  setCursor(CursorOf(view_->Shape(x, y)));
}

// Manual integration has the first claim on the left button, unless a rubber line is already
// active; otherwise the press goes to the view. The right button either cancels a drag in progress
// or opens the popup menu.
void ChromatogramViewWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (image_.isNull()) return;
  if (event->button() == Qt::LeftButton && manual_ != nullptr && manual_->Active() &&
      !rubber_.active()) {
    const int changed =
        ManualPress(*manual_, *view_, station_.integration(), at.x(), at.y(), rubber_);
    // A negative result means the picture needs no redraw. update() follows in either case,
    // because the press may have started a rubber line, which only paintEvent draws.
    if (changed >= 0) Repaint();
    update();
    SetShape(at.x(), at.y());
    return;
  }
  if (event->button() == Qt::LeftButton) {
    bool repaint = false;
    {
      // The view may draw straight into image_ here. The block ends this canvas before Repaint
      // opens another, since Qt allows only one active painter on an image.
      QtCanvas canvas(image_);
      repaint = view_->LeftDown(canvas, at.x(), at.y(), ModifiersOf(event->modifiers()));
    }
    if (repaint) Repaint();
    SyncInfoBox();
    update();
    SetShape(at.x(), at.y());
    return;
  }
  if (event->button() != Qt::RightButton) return;
  bool cancelled = false;
  std::optional<view::PopupTarget> target;
  {
    QtCanvas canvas(image_);
    target = view_->RightDown(canvas, at.x(), at.y(), &cancelled);
  }
  if (cancelled) {
    // The information box goes with the rectangle.
    Repaint();
    return;
  }
  // menu_open_ stops a second menu from being opened while the first still runs its own event
  // loop.
  if (target && !menu_open_) ShowPopupAt(event->globalPosition().toPoint(), *target);
}

// Mouse tracking is on, so this also runs with no button pressed; that keeps the pointer shape
// right while the mouse merely hovers.
void ChromatogramViewWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (image_.isNull()) return;
  {
    QtCanvas canvas(image_);
    view_->MouseMove(canvas, at.x(), at.y(), ModifiersOf(event->modifiers()));
  }
  ManualDrag(*view_, at.x(), at.y(), rubber_);
  if (info_cover_->isVisible()) info_cover_->update();  // a zoom rectangle crossing it
  update();
  SetShape(at.x(), at.y());
}

void ChromatogramViewWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || image_.isNull()) return;
  const QPoint at = event->position().toPoint();
  // A release that ends a rubber line belongs to manual integration alone and doesn't reach the
  // view's LeftUp.
  if (rubber_.active()) {
    const int changed =
        ManualRelease(*manual_, *view_, station_.integration(), at.x(), at.y(), rubber_);
    if (changed >= 0) Repaint();
    update();
    SetShape(at.x(), at.y());
    return;
  }
  bool repaint = false;
  {
    QtCanvas canvas(image_);
    repaint = view_->LeftUp(canvas, at.x(), at.y());
  }
  // A release can change the layout, and then Relayout already includes the repaint, so the plain
  // Repaint is needed only without a request. Taking the request also clears it for the next
  // release.
  if (view_->TakeLayoutRequest()) {
    Relayout();
    if (display_changed) display_changed();
  } else if (repaint) {
    Repaint();
  }
  SyncInfoBox();
  update();
  SetShape(at.x(), at.y());
}

// Holding D and A together shows the raw output values in place of the
// program readouts.
void ChromatogramViewWidget::SetKeyHeld(int key, bool held) {
  // Each key has its own flag, so they may go down in either order. A key that is neither D nor A
  // changes no flag and merely has the state evaluated again.
  if (key == Qt::Key_D) d_held_ = held;
  if (key == Qt::Key_A) a_held_ = held;
  const bool both = d_held_ && a_held_;
  auto& source = view_->sources().dac_value;
  // The view's source is set or cleared only when the combined state changes; every other key
  // event ends in the return below and costs no repaint.
  if (both && !source) {
    source = [this](int channel) -> std::optional<int32_t> {
      return station_.programs().last_output()[static_cast<size_t>(channel)];
    };
  } else if (!both && source) {
    source = nullptr;
  } else {
    return;
  }
  Repaint();
}

void ChromatogramViewWidget::keyPressEvent(QKeyEvent* event) {
  // A held key repeats as further press and release events. Skipping them keeps the flag steady
  // until the key is really let go.
  if (!event->isAutoRepeat()) SetKeyHeld(event->key(), true);
  QWidget::keyPressEvent(event);
}

void ChromatogramViewWidget::keyReleaseEvent(QKeyEvent* event) {
  if (!event->isAutoRepeat()) SetKeyHeld(event->key(), false);
  QWidget::keyReleaseEvent(event);
}

void ChromatogramViewWidget::focusOutEvent(QFocusEvent* event) {
  // Once the focus is gone the key release goes elsewhere, so both keys count as released now. Key
  // 0 matches neither, and the call only takes the raw values off the screen.
  d_held_ = a_held_ = false;
  SetKeyHeld(0, false);
  QWidget::focusOutEvent(event);
}

void ChromatogramViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  const view::DoubleClick click = view_->DoubleClicked(at.x(), at.y());
  switch (click.action) {
    case view::DoubleClickAction::ComponentDetails: {
      // If the user declines, the dialog is not opened and nothing is recalculated.
      if (!ConfirmOverwriteManual(station_.channels()[click.channel], AskOverwriteManual(host_)))
        break;
      OpenDialog(5000, click.channel, click.component);
      view_->Quantitate(click.channel);
      break;
    }
    case view::DoubleClickAction::HeaderFormat:
      OpenDialog(5003, click.channel, nullptr);
      break;
    case view::DoubleClickAction::QuantitateAll:
      // Channel -1 stands for all channels.
      view_->Quantitate(-1);
      break;
    case view::DoubleClickAction::None:
      break;
  }
  Repaint();
}

// Handles only tooltip requests of the margin buttons and scroll bars. Returning true ends the
// event, also when tooltips are switched off, so Qt shows none of its own.
bool ChromatogramViewWidget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  const QVariant id = watched->property(kControlIdProperty);
  if (widget == nullptr || !id.isValid()) return false;
  if (tooltips_enabled && !tooltips_enabled()) return true;
  const std::string text = LookupString("", static_cast<unsigned>(id.toInt()));
  const auto* help = static_cast<QHelpEvent*>(event);
  ShowControlTooltip(help->globalPos(), Q(text), widget);
  return true;
}

// Splits a control number into its kind and channel: 1052 gives k = 2 and kind 1050, the zoom-in
// button of the third channel. A last digit that is no channel, or an unknown kind, gives null.
QToolButton* ChromatogramViewWidget::margin_button(int id) const {
  const int k = id % 10;
  if (k < 0 || k >= kChannelCount) return nullptr;
  const size_t i = static_cast<size_t>(k);
  switch (id - k) {
    case 1000:
      return zero_[i];
    case 1040:
      return zoom_out_[i];
    case 1050:
      return zoom_in_[i];
    case 1060:
      return zero100_[i];
    default:
      return nullptr;
  }
}

QScrollBar* ChromatogramViewWidget::scroll_bar(int id) const {
  return id == 1010 ? left_ : id == 1020 ? middle_ : id == 1030 ? right_ : nullptr;
}

// Without open_dialog nothing can be opened. Without dialog_available every item counts as
// available.
bool ChromatogramViewWidget::DialogAvailable(int item) const {
  if (!open_dialog) return false;
  return !dialog_available || dialog_available(item);
}

// Finds the row by address, not by name, so rows with equal names stay distinct. Null, or a row
// that is not in this channel's list, gives -1.
int ChromatogramViewWidget::ComponentIndex(int channel, const ComponentEntry* component) const {
  if (component == nullptr) return -1;
  int i = 0;
  for (const ComponentEntry& row : station_.channels()[channel].components) {
    if (&row == component) return i;
    ++i;
  }
  return -1;
}

// Returns true only when the callback reports a change, and the channel is then quantitated again.
// An unavailable dialog gives false, just as an unchanged one does.
bool ChromatogramViewWidget::OpenDialog(int item, int channel, const ComponentEntry* component) {
  if (!DialogAvailable(item)) return false;
  const bool changed = open_dialog(item, channel, ComponentIndex(channel, component));
  if (changed) view_->Quantitate(channel);
  return changed;
}

// Builds the menu without running anything: each action carries its item number as data, which
// RunPopupItem acts on. The caller owns the menu and, with it, the actions.
std::unique_ptr<QMenu> ChromatogramViewWidget::PopupMenu(const view::PopupTarget& t) {
  auto menu = std::make_unique<QMenu>(this);
  menu->setObjectName("POPUPMENU");
  const Channel& c = station_.channels()[t.channel];
  const ComponentEntry* row = t.component;
  const std::string name = row == nullptr            ? std::string()
                           : row->name.str().empty() ? LookupString(text::kPopupComponentWord)
                                                     : row->name.str();
  const auto add = [&](QMenu* to, int item, std::string label, bool enabled) {
    // An empty label means the standard text of the item, found at the base number plus the item
    // number. Callers pass a label only where the text depends on the component or the channel.
    if (label.empty()) label = LookupString(text::kMenuItemBase + item);
    QAction* a = to->addAction(Q(label));
    a->setData(item);
    a->setEnabled(enabled);
    return a;
  };
  add(menu.get(), 5000,
      row ? Message(text::kPopupEditNamed, {name}) : LookupString(text::kPopupAddComponent),
      row == nullptr || DialogAvailable(5000));
  add(menu.get(), 5016, {}, DialogAvailable(5016));
  add(menu.get(), 5001, row ? Message(text::kPopupCalibrateNamed, {name}) : std::string(),
      row != nullptr && DialogAvailable(5001));
  add(menu.get(), 5002, row ? Message(text::kPopupDeleteNamed, {name}) : std::string(),
      row != nullptr);
  menu->addSeparator();
  add(menu.get(), 5022, {}, DialogAvailable(5022));
  add(menu.get(), 5011, {}, !view_->zoom_stack().empty());
  QMenu* copy = menu->addMenu(Q(LookupString(text::kPopupCopyToChannel)));
  // The item number holds the target channel: index 2, shown as channel 3, is item 5025. The
  // channel's own entry is disabled, as a run is not copied onto itself.
  for (int k = 0; k < kChannelCount; ++k)
    add(copy, 5023 + k, Message(text::kPopupChannelN, {int64_t{k + 1}}), k != t.channel);
  menu->addSeparator();
  add(menu.get(), 5003, {}, DialogAvailable(5003));
  add(menu.get(), 5004, {}, DialogAvailable(5004));
  add(menu.get(), 5005,
      c.temperature_type == 1   ? LookupString(text::kPopupPressure)
      : c.temperature_type == 2 ? LookupString(text::kPopupGradient)
                                : std::string(),
      DialogAvailable(5005));
  for (int item : {5006, 5008, 5007, 5009}) add(menu.get(), item, {}, DialogAvailable(item));
  menu->addSeparator();
  // Overlay scaling has something to act on only with an overlay channel or loaded previous runs.
  add(menu.get(), 5012, {}, c.overlay >= 0 || c.previous_runs != nullptr);
  add(menu.get(), 5013, {}, true);
  add(menu.get(), 5014, {}, true);
  add(menu.get(), 5021, {}, DialogAvailable(5021));
  add(menu.get(), 5015, {}, true);
  return menu;
}

void ChromatogramViewWidget::ShowPopupAt(const QPoint& global, const view::PopupTarget& target) {
  menu_open_ = true;
  std::unique_ptr<QMenu> menu = PopupMenu(target);
  // exec blocks until the menu closes. The chosen action belongs to the menu, so the menu must
  // stay alive until the item number has been read.
  QAction* chosen = menu->exec(global);
  menu_open_ = false;
  if (chosen != nullptr && chosen->data().isValid()) RunPopupItem(chosen->data().toInt(), target);
}

// Cases that end in break share the Repaint at the bottom. Those that return have either changed
// nothing on screen or call a method that repaints for itself.
void ChromatogramViewWidget::RunPopupItem(int item, const view::PopupTarget& t) {
  ChannelTable& channels = station_.channels();
  Channel& c = channels[t.channel];
  popup_sample_ = t.sample;
  switch (item) {
    case 5000:
      if (t.component != nullptr) {
        OpenDialog(item, t.channel, t.component);
      } else {
        AddComponentAt(c, static_cast<double>(t.time_mm));
        view_->Quantitate(t.channel);
      }
      break;
    case 5002: {
      if (t.component == nullptr) return;
      Question q;
      q.text = LookupString(text::kSureDeleteComponent);
      q.buttons = Buttons::YesNo;
      if (host_.Ask(q) != Answer::Yes) return;
      // Compares addresses, so another row with the same name stays. After this the target's
      // component pointer is no longer valid and must not be used.
      c.components.remove_if([&](const ComponentEntry& row) { return &row == t.component; });
      // Records of every channel may name the row (merged copies).
      view_->Quantitate(-1);
      break;
    }
    case 5011:
      return Unzoom();
    case 5012:
      return OpenOverlayDialog(t.channel);
    case 5013:
      CopyPicture(t.channel);
      return;
    case 5014:
      SavePicture(t.channel, {});
      return;
    case 5015:
      view_->Quantitate(t.channel);
      break;
    case 5022:
      // Set before the dialog opens, so that the method already names the clicked channel by then.
      station_.method().overall.print_channel = t.channel;
      OpenDialog(item, t.channel, nullptr);
      break;
    default:
      // Undoes the numbering of the copy submenu: item 5026 copies to index 3, the fourth channel.
      if (item >= 5023 && item <= 5028) {
        CopyRunToChannel(channels, t.channel, item - 5023, station_.integration(), host_);
        break;
      }
      OpenDialog(item, t.channel, t.component);
      break;
  }
  Repaint();
}

// The callback repaints while the dialog is still open; the last Repaint shows whatever state the
// dialog leaves behind, however it was closed.
void ChromatogramViewWidget::OpenOverlayDialog(int channel) {
  OverlayScaleDialog dialog(
      station_.channels()[channel], [this] { Repaint(); }, this);
  ExecDialog(&dialog, "OverlayScale");
  Repaint();
}

// Repaints first so that the copied part is up to date. False means that the channel has no plot
// area in the picture or that there is no clipboard.
bool ChromatogramViewWidget::CopyPicture(int channel) {
  Repaint();
  const QImage picture = PlotAreaOf(image_, *view_, channel);
  if (picture.isNull()) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  clipboard->setImage(picture);
  return true;
}

bool ChromatogramViewWidget::SavePicture(int channel, std::string path) {
  if (path.empty()) {
    // ask_picture_path, when set, takes the place of the file dialog. A path that is still empty
    // afterwards means the user cancelled, and nothing is saved.
    if (ask_picture_path) {
      path = ask_picture_path();
    } else {
      QFileDialog dialog(this, Q(LookupString(text::kSavePictureTitle)));
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setNameFilter(Q(LookupString(text::kJpegFilter)));
      dialog.setDefaultSuffix("JPG");
      dialog.selectFile("corvantile.jpg");
      if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        path = dialog.selectedFiles().first().toStdString();
    }
    if (path.empty()) return false;
  }
  ChannelTable& channels = station_.channels();
  if (channels[channel].display && !image_.isNull()) {
    Repaint();
    return SaveJpeg(PlotAreaOf(image_, *view_, channel), path);
  }
  // A channel that is not on screen is drawn off screen, alone, at the
  // window's size.
  return SaveChannelPicture(view_->sources(), channel, std::max(width(), 640),
                            std::max(height(), 400), path);
}

// Reads four records into a chain that hangs from the channel's previous_runs. It returns false
// when the channel has no data file name or a read fails.
bool ChromatogramViewWidget::LoadPreviousRuns(int channel) {
  Channel& c = station_.channels()[channel];
  std::string path = c.data_file.str();
  if (path.empty()) return false;
  // A relative name is taken from the method's data folder; a name starting with a slash is used
  // as it stands.
  if (path[0] != '/') path = JoinPath(station_.method().overall.data_file_path.str(), path);
  // The chain is built aside and handed to the channel only after all four reads. If one fails,
  // the partial chain is freed and the channel keeps its earlier runs.
  std::unique_ptr<Channel> chain;
  for (int i = 0; i < 4; ++i) {
    auto record = std::make_unique<Channel>();
    InitializeChannel(*record, -1, station_.logins().current_user_name());
    if (ReadChromatogram(station_.chromatograms(), -1, path, record.get()) != kChromRead)
      return false;
    // Each new record goes to the front and takes over the ones read before, so the last one read
    // is first in the chain.
    record->previous_runs = std::move(chain);
    chain = std::move(record);
  }
  c.previous_runs = std::move(chain);
  Relayout();
  return true;
}

}  // namespace corv::ui
