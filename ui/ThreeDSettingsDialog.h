#pragma once
// The 3D display's settings (dialog key "ThreeDSettings"): projection, the
// default y limits in millivolts, summary, area bars, hardware drawing,
// autosave count, display type, background colour and trace labels.

#include <QColor>
#include <QDialog>
#include <array>
#include <functional>
#include <optional>

#include "view/ThreeD.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace corv::ui {

class ThreeDSettingsDialog : public QDialog {
 public:
  // `ranges` is the view's y range, shown in millivolts.
  ThreeDSettingsDialog(const ThreeDSettings& settings, const view::AxisRanges& ranges,
                       QWidget* parent = nullptr);

  // Everything the dialog shows back into the settings; the limits become
  // the view's y range and 3D MIN Y / 3D MAX Y.
  void Store(ThreeDSettings& settings, view::AxisRanges& ranges) const;

  QRadioButton* projection(int i) const { return projection_[static_cast<size_t>(i)]; }
  QRadioButton* display_type(int i) const { return display_[static_cast<size_t>(i)]; }
  QRadioButton* description(int i) const { return description_[static_cast<size_t>(i)]; }
  QLineEdit* max_field() const { return max_; }
  QLineEdit* min_field() const { return min_; }
  QLineEdit* autosave_field() const { return autosave_; }
  QCheckBox* summary_box() const { return summary_; }
  QCheckBox* areas_box() const { return areas_; }
  QCheckBox* hardware_box() const { return hardware_; }
  QColor background() const { return background_; }

  // Replaces the colour dialog (tests); nothing: cancelled.
  std::function<std::optional<QColor>(const QColor& current)> ask_colour;

 private:
  void ChooseBackground();
  void Accept();

  std::array<QRadioButton*, 2> projection_{};
  std::array<QRadioButton*, 3> display_{};
  std::array<QRadioButton*, 3> description_{};
  QLineEdit* max_ = nullptr;
  QLineEdit* min_ = nullptr;
  QLineEdit* autosave_ = nullptr;
  QCheckBox* summary_ = nullptr;
  QCheckBox* areas_ = nullptr;
  QCheckBox* hardware_ = nullptr;
  QColor background_;
  double max_mv_ = 0, min_mv_ = 0;
  int32_t autosave_count_ = 0;
};

}  // namespace corv::ui
