#pragma once
// "Overlay adjustment": the shift and factor that place a channel's overlay
// and previous runs under its trace. Every arrow click and Preview redraw at
// once; a press anywhere on the dialog drags it.

#include <QDialog>
#include <QPoint>
#include <functional>

class QDoubleSpinBox;

namespace corv {
struct Channel;
}

namespace corv::ui {

class OverlayScaleDialog : public QDialog {
 public:
  OverlayScaleDialog(Channel& channel, std::function<void()> redraw, QWidget* parent = nullptr);

  QDoubleSpinBox* x_shift() const { return x_shift_; }
  QDoubleSpinBox* x_factor() const { return x_factor_; }
  QDoubleSpinBox* y_shift() const { return y_shift_; }
  QDoubleSpinBox* y_factor() const { return y_factor_; }
  // Takes the typed values into the channel and redraws.
  void Apply();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  Channel& channel_;
  std::function<void()> redraw_;
  QDoubleSpinBox* x_shift_ = nullptr;
  QDoubleSpinBox* x_factor_ = nullptr;
  QDoubleSpinBox* y_shift_ = nullptr;
  QDoubleSpinBox* y_factor_ = nullptr;
  QPoint drag_from_;
};

}  // namespace corv::ui
