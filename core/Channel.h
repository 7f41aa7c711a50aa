#pragma once
// The Channel record: one of exactly six acquisition channels, with its
// settings, samples, integration, tables and run bookkeeping.

#include <array>
#include <cstdint>
#include <ctime>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/ComponentEntry.h"
#include "core/EventEntry.h"
#include "core/IntegrationPoint.h"
#include "core/ProgramSegment.h"
#include "core/Text.h"

namespace corv {

class Host;

inline constexpr int kChannelCount = 6;
inline constexpr int kGroupCount = 4;
inline constexpr int kRelayCount = 8;

// One stored detector reading: microvolts, or micro-absorbance units.
using Sample = int32_t;

struct Channel {
  Channel() = default;
  Channel(Channel&&) noexcept = default;
  Channel& operator=(Channel&&) noexcept = default;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  int index = -1;  // 0..5, or -1 for a detached record

  // 1. State
  int32_t active = 0;
  int32_t acquiring = 0;
  int32_t running = 0;
  int32_t group = 0;  // trigger group 0..3

  // 2. Run stamp (local time of the run start)
  int32_t run_month = 0, run_day = 0, run_year = 0;
  int32_t run_hour = 0, run_minute = 0, run_second = 0;

  // 3.
  FixedText<1024> conditions;

  // 4. Signal conditioning and display
  int32_t baseline_channel = -1;
  int32_t overlay = -1;
  double overlay_shift_x = 0, overlay_shift_y = 0;
  double overlay_factor_x = 1.0, overlay_factor_y = 1.0;
  int32_t spike_channel = 0;  // 0 none, 1..6 channel number
  std::array<int32_t, kChannelCount> merge{};
  int32_t rate_index = 0;
  int32_t rate_hz = 1;
  int32_t sample_interval = 17;  // milli-minutes per sample
  int32_t run_length = 10000;    // milli-minutes
  int32_t zero_offset = 0;
  int32_t inverted = 0;
  int32_t output_muted = 0;
  int32_t board = 0;
  int32_t display = 0;
  double display_min = -10.0, display_max = 100.0;  // millivolts
  FixedText<25> instrument;
  FixedText<10> port_name;
  int32_t port_number = 0;
  int32_t remote_start = 1;
  int32_t acquire_from_previous = 0;

  // 5.
  FixedText<266> data_file;

  // 6. Last reading
  int32_t last_value = 0;
  int32_t last_raw_value = 0;
  double absorbance = 0;

  // 7. Sample buffer: `samples` holds exactly `capacity` samples.
  std::vector<Sample> samples;
  int32_t capacity = 0;
  int32_t sample_count = 0;

  // 8, 9. Relays A to H
  std::array<int32_t, kRelayCount> relays{};
  std::array<FixedText<26>, kRelayCount> event_descriptions;

  // 10. Method files and tables
  FixedText<266> event_file;
  std::list<EventEntry> events;
  FixedText<266> temp_file;
  int32_t program_in_use = 1;
  int32_t isotemp = 45;
  int32_t temperature_type = 0;  // 0 temperature, 1 pressure, 2 gradient
  double dac_scale = 1.0;
  int32_t dac_offset = 0;
  std::list<ProgramSegment> program;

  // 11. Run bookkeeping
  int64_t run_start_clock = 0;             // run-clock ticks
  int32_t run_elapsed = 0;                 // milli-minutes
  const EventEntry* next_event = nullptr;  // first row of `events` not yet executed
  int64_t run_stop_clock = 0;

  // 12.
  FixedText<266> component_file;
  std::list<ComponentEntry> components;

  // 13. Integration parameters
  double relative_start = 0;
  double unretained = 0;
  int32_t integrate = 0;
  double peak_sensitivity = 95.0;
  double base_sensitivity = 60.0;
  double area_reject = 100.0;
  double standard_weight = 1.0;
  double sample_weight = 1.0;
  int32_t tangents = 0;

  // 14. Integration results and the engine's working state
  PointList ipoints;
  IntegrationPoint* ipoints_tail = nullptr;
  IntegrationPoint* last_real_ipoint = nullptr;
  int32_t integrated_count = 0;
  int64_t last_reintegrate_clock = 0;
  PeakList peak_results;
  int32_t slope_state = 0;
  const EventEntry* next_integ_event = nullptr;
  std::vector<PointList> undo_points;
  std::vector<PointList> redo_points;
  int32_t detect_step = 0;
  int32_t detect_threshold = 0;
  int32_t detect_count = 0;
  int32_t detect_start = 0;
  double base_threshold = 0;
  int32_t integ_mode = 0;
  // Sample index the detector examines next, so that a pass continues the
  // stride of the one before it.
  int32_t detect_next = 0;
  // Where the stay-below-data walk of the next pass goes on: the index of the
  // point it stopped at, and the granularity it walked with (0: from the start).
  int32_t below_data_from = 0;
  int32_t below_data_granularity = 0;

  // 15. Post-run settings
  int32_t postrun_save_data = 0;
  int32_t postrun_save_results = 0;
  int32_t postrun_use_fixed_results_name = 0;
  FixedText<266> results_fixed_filename;
  int32_t postrun_save_image = 0;
  int32_t postrun_add_results_log = 0;
  int32_t postrun_autoincrement = 0;
  int32_t postrun_use_filename_list = 0;
  std::string postrun_filename_list;  // names separated by "|", any length
  int32_t postrun_print = 0;
  int32_t postrun_recalibrate = 0;
  int32_t postrun_qc_post = 0;
  int32_t postrun_update_dde = 1;
  int32_t postrun_smooth = 0;
  int32_t postrun_copy = 0;
  int32_t postrun_3d = 0;
  int32_t postrun_generate_signature = 0;
  int32_t postrun_match_signatures = 0;
  FixedText<34> postrun_command;
  int32_t postrun_cycle = 0;
  int32_t postrun_repeat = 0;
  int32_t postrun_remaining = 0;
  int32_t postrun_cycle_time = 0;       // milli-minutes
  int64_t postrun_cycle_reference = 0;  // run-clock ticks; 0 = not armed
  int32_t postrun_recalib_level = 0;
  int32_t postrun_qc_level = 0;
  int32_t postrun_qc_order = 0;
  int32_t postrun_qc_type = 0;
  FixedText<50> qc_comment;
  int32_t copy_channel = 0;
  FixedText<266> log_filename;
  int32_t ftp_send_data = 0;
  int32_t ftp_send_results = 0;
  int32_t ftp_retry = 0;
  int32_t ftp_retry_interval = 0;
  FixedText<266> ftp_address;
  FixedText<266> ftp_username;
  FixedText<266> ftp_password;
  int32_t ftp_copy_direct = 0;
  int32_t ftp_receive = 0;
  int32_t ftp_receive_interval = 0;
  int32_t ftp_receive_delete = 0;
  int32_t ftp_receive_3d = 0;
  int32_t ftp_receive_database = 0;
  int32_t ftp_receive_channel_1 = 0;
  FixedText<266> ftp_receive_path;
  int32_t postrun_email = 0;
  int32_t postrun_busy = 0;

  // 16. Details texts
  FixedText<41> lab_name;
  FixedText<41> client;
  FixedText<11> client_id;
  FixedText<16> collection_date;
  FixedText<16> holding_time;
  FixedText<41> method;
  FixedText<41> lab_id;
  FixedText<41> column;
  FixedText<41> carrier;
  FixedText<41> sample_name;
  FixedText<41> operator_name;
  FixedText<41> qc_batch;

  // 17. Datalogger settings
  int32_t datalogger = 0;
  double datalogger_offset = 0.0;
  double datalogger_gain = 1.0;
  int32_t datalogger_calibration = 0;
  int32_t datalogger_component = 0;
  int32_t datalogger_output = 0;
  int32_t datalogger_output_channel = 1;
  int32_t datalogger_decimals = -1;
  int32_t datalogger_save_period = 0;  // seconds
  double autorange_high = 4000;        // mV
  double autorange_low = 10;           // mV
  int32_t autorange_use_component = 0;
  int32_t autorange_component = 0;
  int32_t autorange_use_relay = 0;
  int32_t autorange_relay = 1;
  int32_t autorange_state = 0;  // 0 low range, 1 high range

  // 18.
  FixedText<266> control_file;

  // 19. Detector options
  int32_t absorbance_mode = 0;
  double absorbance_reference = 0.0;
  int32_t read_cursor = 0;
  double norm_area_adjustment = 1.0;
  int32_t reverse_polarity = 0;
  int32_t output_override = 0;
  double output_override_value = 0;
  int32_t pump_port = 0;

  // 20. Signature match (saved neither with the method nor with the data)
  FixedText<266> matching_signature;
  double matching_score = 0;

  // 21. Earlier chromatograms drawn behind the trace; in a detached record,
  // the next record of the chain.
  std::unique_ptr<Channel> previous_runs;
};

// The record of a fresh process: every field cleared, then the defaults;
// `operator_name` is the logged-in user when logins are in force.
void InitializeChannel(Channel& channel, int index, const std::string& logged_in_user = {});

// Frees the buffer (when there is one) and clears the integration points and
// peaks in every case.
void FreeSampleBuffer(Channel& channel);

// The run's description texts (laboratory, client, sample, operator, method,
// instrument, column, carrier, conditions, control file) and its sample and
// standard weights, copied from `from` to `to`.
void CopyRunDescription(const Channel& from, Channel& to);

// The run stamp as a local calendar time (daylight saving left to the system).
std::tm RunStartTime(const Channel& channel);

// Sample budget above which an allocation counts as failed, so that a wrong
// count cannot take the machine's memory. Tests lower it.
int64_t SampleAllocationLimit();
void SetSampleAllocationLimit(int64_t samples);

// The six channels of the process and the few values several Parts share.
class ChannelTable {
 public:
  ChannelTable();

  Channel& operator[](int index) { return channels_[static_cast<size_t>(index)]; }
  const Channel& operator[](int index) const { return channels_[static_cast<size_t>(index)]; }
  auto begin() { return channels_.begin(); }
  auto end() { return channels_.end(); }

  // Re-initialises all six records.
  void Reset(const std::string& logged_in_user = {});

  // Channel 1's rate governs every conversion.
  int timing_rate() const { return channels_[0].rate_hz; }
  int64_t SamplesToMm(int64_t samples) const;
  int64_t MmToSamples(int64_t milli_minutes) const;
  double SamplesToMmF(double samples) const;
  double MmToSamplesF(double milli_minutes) const;

  // Allocates `count` samples for `channel` (0..5 or a detached record);
  // count <= 0 takes the record's run length. On failure shows "Not enough
  // memory for channel %d", leaves capacity 0 and returns false.
  bool AllocateSampleBuffer(Channel& channel, int64_t count, Host& host) const;

  bool AnyChannelRunning() const;
  bool GroupRunning(int group) const;

  int current_channel = 0;

 private:
  std::array<Channel, kChannelCount> channels_;
};

}  // namespace corv
