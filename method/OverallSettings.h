#pragma once
// The method-wide settings of the control file: the one record of settings
// that belong to no channel. Every default here is the value the system
// starts with before any control file is read (see DefaultOverallSettings
// for the one default that comes from the settings file).

#include <array>
#include <cstdint>
#include <string_view>

#include "core/Channel.h"
#include "core/Text.h"
#include "method/ControlValues.h"

namespace corv {

class SettingsFile;

// Title and short form of a detection or quantitation limit.
struct LimitName {
  LimitName() = default;
  LimitName(std::string_view name_text, std::string_view key_text)
      : name(name_text), key(key_text) {}
  FixedText<20> name;  // at most 19 characters
  FixedText<6> key;    // at most 5 characters
};

// The 3D display's settings, in the order of their keys.
struct ThreeDSettings {
  int32_t projection_type = 0;
  int32_t back_color = 0;
  int32_t display_type = 0;
  double min_y = 0.0;
  double max_y = 1.0;
  int32_t summary = 0;
  int32_t areas = 0;
  int32_t description = 0;
  int32_t autoscale = 0;
  int32_t min_x = 0;
  int32_t max_x = 0;
  int32_t hardware = 1;
  int32_t autosave = 0;
};

inline constexpr int kPumpCalibrationPoints = 11;

// Acquisition interface models (key DAC). Below 1 means "not known yet":
// the loader derives the model then.
enum BoardModel : int32_t {
  kBoardS4 = 1,       // 4 channels, serial
  kBoardS1 = 2,       // 1 channel, serial
  kBoardU6 = 3,       // 6 channels, USB
  kBoardLibrary = 4,  // a driver library named in the settings file
  kBoardU1 = 5,       // 1 channel, USB
  kBoardArduino = 6,  // 6 channels, USB
};

struct OverallSettings {
  int32_t display_start = 0;    // milli-minutes
  int32_t display_end = 10000;  // milli-minutes
  int32_t protect_run = 0;
  FixedText<251> data_file_path;
  FixedText<16> unknown_label{"(unknown)"};
  int32_t auto_calib_depth = 0;  // kept and saved; nothing depends on it
  int32_t reset_relays = 1;
  int32_t label_by_number = 1;
  int32_t label_by_name = 0;
  int32_t label_by_abbrev_name = 0;
  int32_t label_by_retention = 0;
  int32_t label_by_textcalc1 = 0;
  int32_t label_vertical = 0;
  int32_t show_retention_windows = 0;
  // MDL, MQL and PQL.
  std::array<LimitName, 3> limit_names{
      {{"Min. Det. Level", "MDL"}, {"Min. Qnt. Level", "MQL"}, {"Prc. Qnt. Limit", "PQL"}}};
  double mdl_limit = 0;
  FixedText<9> mdl_limit_name{"N/D"};
  int32_t hardware_loopback = 0;
  int32_t postrun_overwrite_protect = 1;
  int32_t ascii_files = 0;
  int32_t relays_window_open = 0;
  // Gradient output limits: hundredths of a volt, ten-thousandths in
  // high-resolution mode.
  int32_t gradient_min = 0;
  int32_t gradient_max = 0;
  int32_t save_both_formats = 0;
  int32_t smooth_source_channel = 0;  // 0..5
  int32_t smooth_target_channel = 1;  // 0..5
  int32_t smooth_type = 0;
  int32_t smooth_width = 2;
  int32_t smooth_order = 2;
  int32_t smooth_iterations = 1;
  int32_t load_calibration_with_data = 0;
  int32_t save_calibration_with_data = 0;
  int32_t ascii_save_timestamp = 0;
  int32_t ascii_save_grouping = 0;
  int32_t ascii_save_group_size = 10;
  double pump_speed = 1.0;
  int32_t use_pump_speed_calibration = 0;
  std::array<double, kPumpCalibrationPoints> pump_calibration_in{0,    500,  1000, 1500, 2000, 2500,
                                                                 3000, 3500, 4000, 4500, 5000};
  std::array<double, kPumpCalibrationPoints> pump_calibration_out = pump_calibration_in;
  int32_t board_model = 0;
  double graph_label_scale_x = 1.0;
  int32_t graph_label_precision_x = 3;
  double graph_label_scale_y = 1.0;
  int32_t graph_label_precision_y = 3;
  FixedText<510> printer_name;
  ThreeDSettings three_d;
  int32_t save_thumbnails = 1;
  FixedText<255> window_title;
  FixedText<255> email_server;
  FixedText<255> email_username;
  FixedText<255> email_password;  // never written to the control file
  FixedText<255> email_sender{"Corvantile"};
  FixedText<255> email_send_to;
  int32_t email_port = 25;
  int32_t email_security = 0;  // 0 none, 1 SSL, 2 TLS
  int32_t wits_port = 0;
  int32_t autosampler_port = 0;
  int32_t can_drag_zero_axis = 1;
  int32_t can_zoom_by_rectangle = 1;

  // Printing (written after the channel blocks).
  int32_t print_channel = 0;  // 0..5; the file holds 1..6
  int32_t print_multi_channel = 0;
  int32_t print_use_channel_1 = 0;
  std::array<int32_t, kChannelCount> print_multi_channels{1, 1, 0, 0, 0, 0};

  // Display colours and pen widths (written last).
  Rgb background_color{192, 192, 192};
  Rgb label_color{0, 0, 0};
  Rgb graph_color{255, 255, 255};
  Rgb zero_line_color{128, 0, 0};
  Rgb base_line_color{0, 0, 255};
  Rgb chrom_line_color{0, 0, 0};
  Rgb peak_color{255, 0, 0};
  Rgb overlay_color{128, 128, 128};
  // Held combined by exclusive-or with the graph colour: the windows are
  // drawn in exclusive-or mode, so on screen they show the chosen colour.
  Rgb retention_color{255, 0, 0};
  int32_t chrom_thickness = 1;
  int32_t overlay_thickness = 4;
};

// The settings a fresh process starts with: the defaults above, with
// SAVE THUMBNAILS from [File] Thumbnail when a settings file is given.
OverallSettings DefaultOverallSettings(const SettingsFile* settings);

}  // namespace corv
