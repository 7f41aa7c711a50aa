/*
 * Shows a scene in a window, with a transparent child widget painting the labels above the OpenGL
 * picture. SetScene marks the buffers as stale, and the next paintGL or RenderImage uploads the
 * scene while the context is current. Dragging with the left button turns camera_, with redraws
 * held to a minimum spacing by since_draw_ and the redraw_ timer.
 */
#include "ui/ThreeDView.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QTimer>

namespace corv::ui {

namespace {

class LabelLayer : public QWidget {
 public:
  LabelLayer(QWidget* parent, std::function<void(QPainter&)> paint)
      : QWidget(parent), paint_(std::move(paint)) {
    // Mouse events pass through to the view below, which handles the dragging.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paint_(painter);
  }

 private:
  std::function<void(QPainter&)> paint_;
};

}  // namespace

ThreeDView::ThreeDView(QWidget* parent) : QOpenGLWidget(parent) {
  setObjectName("ThreeDView");
  // The format must be set before the widget creates its context.
  setFormat(ThreeDSurfaceFormat());
  setMinimumSize(200, 150);
  redraw_ = new QTimer(this);
  redraw_->setSingleShot(true);
  connect(redraw_, &QTimer::timeout, this, [this] { Redraw(); });
  since_draw_.start();
  labels_ = new LabelLayer(this, [this](QPainter& painter) {
    if (scene_ != nullptr)
      DrawLabels(painter, *scene_, SceneMatrix(camera_, width(), height()), size(), 1);
  });
}

// Both layers are updated together; otherwise the labels would stay behind when the scene turns.
void ThreeDView::Redraw() {
  update();
  labels_->update();
}

void ThreeDView::resizeEvent(QResizeEvent* event) {
  QOpenGLWidget::resizeEvent(event);
  labels_->setGeometry(rect());
}

ThreeDView::~ThreeDView() {
  // Done here because the base class destructor takes the context away.
  ReleaseGl();
}

void ThreeDView::ReleaseGl() {
  if (!renderer_.initialized() || context() == nullptr) return;
  makeCurrent();
  renderer_.Release();
  doneCurrent();
}

// Keeps the pointer, not a copy: the scene must outlive its use here, as labels read it at each
// paint. After changing it in place, call this again.
void ThreeDView::SetScene(const view::SceneGeometry* scene) {
  scene_ = scene;
  uploaded_ = false;
  Redraw();
}

void ThreeDView::SetBackground(const QColor& colour) {
  background_ = colour;
  Redraw();
}

void ThreeDView::initializeGL() {
  // The objects belong to this context; free them before it goes.
  connect(
      context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { ReleaseGl(); },
      Qt::UniqueConnection);
  renderer_.Initialize();
  // A new context starts with empty buffers, so the scene has to be uploaded again.
  uploaded_ = false;
}

void ThreeDView::paintGL() {
  if (scene_ != nullptr && !uploaded_) {
    renderer_.Upload(*scene_);
    uploaded_ = true;
  }
  // The framebuffer is measured in device pixels: 400 by 300 at ratio 1.5 is drawn as 600 by 450.
  const qreal ratio = devicePixelRatioF();
  const int w = static_cast<int>(width() * ratio), h = static_cast<int>(height() * ratio);
  const QMatrix4x4 matrix = SceneMatrix(camera_, w, h);
  renderer_.Draw(matrix, background_, 1.0f, w, h);
  since_draw_.restart();
}

QImage ThreeDView::RenderImage(QSize size, const ThreeDCamera& camera, const QColor& background,
                               float line_width, double font_scale) {
  if (!renderer_.initialized() || context() == nullptr || scene_ == nullptr) return {};
  makeCurrent();
  // A scene set since the last paint has not reached the buffers yet.
  if (!uploaded_) {
    renderer_.Upload(*scene_);
    uploaded_ = true;
  }
  QImage image =
      RenderToImage(renderer_, *scene_, size, camera, background, line_width, font_scale);
  doneCurrent();
  return image;
}

// Draws at once if the last paint is long enough ago, otherwise starts the timer for the
// remainder. Moves arriving while it runs share that one redraw.
void ThreeDView::RedrawSoon() {
  const qint64 waited = since_draw_.elapsed();
  if (waited >= kRedrawMs) {
    redraw_->stop();
    Redraw();
  } else if (!redraw_->isActive()) {
    // The last move still shows once the pause is over.
    redraw_->start(static_cast<int>(kRedrawMs - waited));
  }
}

void ThreeDView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rotation_enabled) {
    dragging_ = true;
    last_ = event->position().toPoint();
    setCursor(Qt::SizeAllCursor);
    return;
  }
  QOpenGLWidget::mousePressEvent(event);
}

void ThreeDView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint at = event->position().toPoint();
  // Three pixels turn the scene by one degree, so 30 pixels to the right add 10.
  camera_.rotate_y += static_cast<float>(at.x() - last_.x()) / 3.0f;
  camera_.rotate_x += static_cast<float>(at.y() - last_.y()) / 3.0f;
  last_ = at;
  RedrawSoon();
}

void ThreeDView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && dragging_) {
    dragging_ = false;
    unsetCursor();
    // The final position is drawn now, so a pending redraw is no longer needed.
    redraw_->stop();
    Redraw();
    return;
  }
  if (event->button() == Qt::RightButton && on_right_release) {
    on_right_release(event->globalPosition().toPoint());
    return;
  }
  QOpenGLWidget::mouseReleaseEvent(event);
}

}  // namespace corv::ui
