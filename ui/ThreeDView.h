#pragma once
// The 3D display's OpenGL window: draws the dialog's scene with its camera,
// turns it while the left button is dragged, hands a right-button release
// to the dialog, and draws off screen for copy and print.

#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <functional>
#include <memory>

#include "ui/ThreeDRenderer.h"

class QTimer;

namespace corv::ui {

class ThreeDView : public QOpenGLWidget {
 public:
  static constexpr int kRedrawMs = 30;  // rotation redraws at most this often

  explicit ThreeDView(QWidget* parent = nullptr);
  ~ThreeDView() override;

  // The scene to draw; it belongs to the dialog and must outlive the view.
  // Call again after the scene has changed.
  void SetScene(const view::SceneGeometry* scene);
  void SetBackground(const QColor& colour);
  ThreeDCamera& camera() { return camera_; }
  bool rotation_enabled = true;

  // The picture drawn off screen with `camera` on `background`: null when
  // no framebuffer can be had.
  QImage RenderImage(QSize size, const ThreeDCamera& camera, const QColor& background,
                     float line_width, double font_scale);

  // The right button was released over the view (global position).
  std::function<void(const QPoint& global)> on_right_release;

 protected:
  void initializeGL() override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void resizeEvent(QResizeEvent* event) override;
  void ReleaseGl();
  void RedrawSoon();
  void Redraw();

  ThreeDRenderer renderer_;
  const view::SceneGeometry* scene_ = nullptr;
  bool uploaded_ = false;
  QColor background_ = Qt::black;
  ThreeDCamera camera_;
  bool dragging_ = false;
  QPoint last_;
  QElapsedTimer since_draw_;
  QTimer* redraw_ = nullptr;
  // The labels, painted by the raster engine on a see-through layer above
  // the OpenGL picture.
  QWidget* labels_ = nullptr;
};

}  // namespace corv::ui
