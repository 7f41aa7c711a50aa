#pragma once
// Every key of the control file, bound to the field that holds it, in the
// order the file is written. The reader and the writer walk the same lists,
// so a key, its format, its text limit and its special rules are stated
// once. Defaults live with the records (OverallSettings, Channel,
// ReportSettings).
//
// A visitor supplies one member per value form; each takes the key (with
// its placeholders filled in), the field and the key's flags:
//   Int (%d), Ranged (%d, a channel, group or relay number with its range),
//   ChannelNumber (%d, 1..6 in the file, 0..5 in memory), Real (%lf),
//   Whole (%d held in a double), Text (with its limit in characters),
//   Password, FileNameList, Rate, Port, ProgramFile, Active, Color, Font,
//   Fields.
// The lists are templates so that the writer visits const records.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Channel.h"
#include "method/CredentialStore.h"
#include "method/OverallSettings.h"
#include "method/ReportSettings.h"

namespace corv::control_keys {

// Each flag is one bit, so they combine with |: kKeepWhenEmpty is 1, kNotIncremental is 2, and the
// e-mail texts pass both as 3. The lists only hand the flags on, and acting on them is the
// visitor's task.
enum Flags : unsigned {
  kPlain = 0,
  kKeepWhenEmpty = 1u << 0,     // an empty or missing text keeps the current one
  kNotIncremental = 1u << 1,    // the incremental reader leaves the key alone
  kProgramPath = 1u << 2,       // written in the ".\" short form, expanded when read
  kShortenOnWrite = 1u << 3,    // written in the ".\" short form, read as it stands
  kLineBreaks = 1u << 4,        // line breaks encoded on one line
  kNotWhileLoggedIn = 1u << 5,  // not read while a user is logged in
};

// A number that names a channel, group, relay or the like: a value outside
// min..max reads as `fallback` (none, or the default).
struct Range {
  // Both ends belong to the range, and the fallback may lie outside it: with 0..5 and a fallback
  // of -1, a 6 in the file reads as -1.
  int32_t min;
  int32_t max;
  int32_t fallback;
};

// "CHANNEL x ...": the ninth character becomes the channel digit 1..6.
std::string ChannelKey(std::string_view pattern, int channel);
// "CHANNEL x EVENT x DESCRIPTION" with the relay letter A..H (relay 0..7).
std::string RelayDescriptionKey(int channel, int relay);
// "CHANNEL x PRINT FIELD xx HEADER" / "... OVERRIDE" with a two-digit field.
std::string PrintFieldKey(std::string_view pattern, int channel, int field);
// `prefix` followed by the decimal `number` ("PUMP SPEED CALIBRATION IN 7").
std::string NumberedKey(std::string_view prefix, int number);

// The position here is also the index into limit_names, so reordering the prefixes would bind the
// keys to other entries.
inline constexpr std::array<std::string_view, 3> kLimitPrefixes = {"MDL", "MQL", "PQL"};

template <typename Settings, typename Visitor>
void VisitOverallKeys(Settings& o, Visitor& v) {
  v.Int("DISPLAY START", o.display_start);
  v.Int("DISPLAY END", o.display_end);
  v.Int("PROTECT RUN", o.protect_run);
  v.Text("DATA FILE PATH", o.data_file_path, 250, kNotIncremental);
  v.Text("UNKNOWN LABEL", o.unknown_label, 15);
  v.Int("AUTO CALIB DEPTH", o.auto_calib_depth);
  v.Int("RESET RELAYS", o.reset_relays);
  v.Int("LABEL TYPE NUMBER", o.label_by_number);
  v.Int("LABEL TYPE NAME", o.label_by_name);
  v.Int("LABEL TYPE ABBREV NAME", o.label_by_abbrev_name);
  v.Int("LABEL TYPE RETENTION", o.label_by_retention);
  v.Int("LABEL TYPE TEXTCALC1", o.label_by_textcalc1);
  v.Int("LABEL VERTICAL", o.label_vertical);
  v.Int("LABEL COMPONENTS", o.show_retention_windows);
  for (size_t i = 0; i < kLimitPrefixes.size(); ++i) {
    const std::string prefix(kLimitPrefixes[i]);
    v.Text(prefix + " NAME", o.limit_names[i].name, 19, kKeepWhenEmpty);
    v.Text(prefix + " KEY", o.limit_names[i].key, 5, kKeepWhenEmpty);
  }
  v.Real("MDL LIMIT", o.mdl_limit);
  v.Text("MDL LIMIT NAME", o.mdl_limit_name, 8, kKeepWhenEmpty);
  v.Int("LOOPBACK", o.hardware_loopback, kNotIncremental);
  v.Int("POSTRUN OVERWRITE PROTECT", o.postrun_overwrite_protect, kNotIncremental);
  v.Int("ASCII", o.ascii_files);
  v.Int("RELAYS", o.relays_window_open);
  v.Int("MIN GRADIENT", o.gradient_min);
  v.Int("MAX GRADIENT", o.gradient_max);
  v.Int("SAVE BOTH FORMATS", o.save_both_formats);
  v.Ranged("SMOOTH SOURCE CHANNEL", o.smooth_source_channel, Range{0, kChannelCount - 1, 0});
  v.Ranged("SMOOTH TARGET CHANNEL", o.smooth_target_channel, Range{0, kChannelCount - 1, 1});
  v.Int("SMOOTH TYPE", o.smooth_type);
  v.Int("SMOOTH WIDTH", o.smooth_width);
  v.Int("SMOOTH ORDER", o.smooth_order);
  v.Int("SMOOTH ITERATIONS", o.smooth_iterations);
  v.Int("LOAD CALIBRATION WITH DATA", o.load_calibration_with_data, kNotIncremental);
  v.Int("SAVE CALIBRATION WITH DATA", o.save_calibration_with_data, kNotIncremental);
  v.Int("ASCII SAVE TIMESTAMP", o.ascii_save_timestamp);
  v.Int("ASCII SAVE GROUPING", o.ascii_save_grouping);
  v.Int("ASCII SAVE GROUP SIZE", o.ascii_save_group_size);
  v.Real("PUMP SPEED", o.pump_speed);
  v.Int("USE PUMP SPEED CALIBRATION", o.use_pump_speed_calibration);
  for (int i = 0; i < kPumpCalibrationPoints; ++i)
    v.Real(NumberedKey("PUMP SPEED CALIBRATION IN ", i), o.pump_calibration_in[i]);
  for (int i = 0; i < kPumpCalibrationPoints; ++i)
    v.Real(NumberedKey("PUMP SPEED CALIBRATION ", i), o.pump_calibration_out[i]);
  v.Int("DAC", o.board_model, kNotIncremental);
  v.Real("GRAPH LABEL ADJUST X", o.graph_label_scale_x);
  v.Int("GRAPH LABEL PRECISION X", o.graph_label_precision_x);
  v.Real("GRAPH LABEL ADJUST Y", o.graph_label_scale_y);
  v.Int("GRAPH LABEL PRECISION Y", o.graph_label_precision_y);
  v.Text("PRINTER", o.printer_name, 509, kKeepWhenEmpty);
  v.Int("3D PROJECTION TYPE", o.three_d.projection_type);
  v.Int("3D BACK COLOR", o.three_d.back_color);
  v.Int("3D DISPLAY TYPE", o.three_d.display_type);
  v.Real("3D MIN Y", o.three_d.min_y);
  v.Real("3D MAX Y", o.three_d.max_y);
  v.Int("3D SUMMARY", o.three_d.summary);
  v.Int("3D AREAS", o.three_d.areas);
  v.Int("3D DESCRIPTION", o.three_d.description);
  v.Int("3D AUTOSCALE", o.three_d.autoscale);
  v.Int("3D MIN X", o.three_d.min_x);
  v.Int("3D MAX X", o.three_d.max_x);
  v.Int("3D HARDWARE", o.three_d.hardware);
  v.Int("3D AUTOSAVE", o.three_d.autosave);
  v.Int("SAVE THUMBNAILS", o.save_thumbnails, kNotIncremental);
  v.Text("TITLE", o.window_title, 254, kKeepWhenEmpty);
  constexpr unsigned kEmail = kKeepWhenEmpty | kNotIncremental;
  v.Text("EMAIL SERVER", o.email_server, 254, kEmail);
  v.Text("EMAIL USERNAME", o.email_username, 254, kEmail);
  // The account is worked out once the port (a later key) is known.
  v.Password(
      "EMAIL PASSWORD", o.email_password,
      [&o] {
        return CredentialKey{
            CredentialAccount("smtp", o.email_server.str(), o.email_port, o.email_username.str()),
            o.email_server.str()};
      },
      254, kEmail);
  v.Text("EMAIL SENDER", o.email_sender, 254, kEmail);
  v.Text("EMAIL SEND TO", o.email_send_to, 254, kEmail);
  v.Int("EMAIL PORT", o.email_port, kNotIncremental);
  v.Int("EMAIL SECURITY", o.email_security, kNotIncremental);
  v.Int("WITS PORT", o.wits_port, kNotIncremental);
  v.Int("AUTOSAMPLER PORT", o.autosampler_port, kNotIncremental);
  v.Int("CAN DRAG ZERO AXIS", o.can_drag_zero_axis, kNotIncremental);
  v.Int("CAN ZOOM BY RECTANGLE SELECT", o.can_zoom_by_rectangle, kNotIncremental);
}

template <typename ChannelRecord, typename Visitor>
void VisitPostrunKeys(ChannelRecord& c, int ch, Visitor& v) {
  auto key = [ch](std::string_view pattern) { return ChannelKey(pattern, ch); };
  v.Int(key("CHANNEL x POSTRUN SAVE DATA"), c.postrun_save_data);
  v.Int(key("CHANNEL x POSTRUN SAVE RESULTS"), c.postrun_save_results);
  v.Int(key("CHANNEL x POSTRUN USE RESULTS FIXED FILENAME"), c.postrun_use_fixed_results_name);
  v.Text(key("CHANNEL x POSTRUN RESULTS FIXED FILENAME"), c.results_fixed_filename, 265,
         kKeepWhenEmpty | kShortenOnWrite);
  v.Int(key("CHANNEL x POSTRUN SAVE IMAGE"), c.postrun_save_image);
  v.Int(key("CHANNEL x POSTRUN ADD RESULTS LOG"), c.postrun_add_results_log);
  v.Int(key("CHANNEL x POSTRUN AUTOINCREMENT"), c.postrun_autoincrement);
  v.Int(key("CHANNEL x POSTRUN FILENAMES USE LIST"), c.postrun_use_filename_list, kNotIncremental);
  v.FileNameList(key("CHANNEL x POSTRUN FILENAMES LIST"), c.postrun_filename_list, kNotIncremental);
  v.Int(key("CHANNEL x POSTRUN PRINT"), c.postrun_print);
  v.Int(key("CHANNEL x POSTRUN RECALIBRATE"), c.postrun_recalibrate);
  v.Int(key("CHANNEL x POSTRUN QC POST"), c.postrun_qc_post);
  v.Int(key("CHANNEL x POSTRUN UPDATE DDE"), c.postrun_update_dde);
  v.Int(key("CHANNEL x POSTRUN SMOOTH"), c.postrun_smooth);
  v.Text(key("CHANNEL x POSTRUN DOS COMMAND"), c.postrun_command, 31);
  v.Int(key("CHANNEL x POSTRUN CYCLE"), c.postrun_cycle);
  v.Int(key("CHANNEL x POSTRUN CYCLE TIME"), c.postrun_cycle_time);
  v.Int(key("CHANNEL x POSTRUN REPEAT"), c.postrun_repeat);
  v.Int(key("CHANNEL x POSTRUN RECALIB LEVEL"), c.postrun_recalib_level);
  v.Int(key("CHANNEL x POSTRUN QC LEVEL"), c.postrun_qc_level);
  v.Int(key("CHANNEL x POSTRUN QC ORDER"), c.postrun_qc_order);
  v.Int(key("CHANNEL x POSTRUN QC TYPE"), c.postrun_qc_type);
  v.Text(key("CHANNEL x POSTRUN QC COMMENT"), c.qc_comment, 48);
  v.Int(key("CHANNEL x POSTRUN COPY"), c.postrun_copy);
  // No channel to copy to is kept as -1, which post-run treats as none.
  v.Ranged(key("CHANNEL x POSTRUN COPY CHANNEL"), c.copy_channel, Range{0, kChannelCount - 1, -1});
  v.Text(key("CHANNEL x POSTRUN LOG FILENAME"), c.log_filename, 99, kKeepWhenEmpty);
  v.Int(key("CHANNEL x POSTRUN 3D"), c.postrun_3d);
  v.Int(key("CHANNEL x POSTRUN GENERATE SIGNATURE"), c.postrun_generate_signature);
  v.Int(key("CHANNEL x POSTRUN MATCH SIGNATURES"), c.postrun_match_signatures);
  v.Int(key("CHANNEL x POSTRUN FTP DATA"), c.ftp_send_data);
  v.Int(key("CHANNEL x POSTRUN FTP RESULTS"), c.ftp_send_results);
  v.Int(key("CHANNEL x POSTRUN FTP RETRY"), c.ftp_retry);
  v.Int(key("CHANNEL x POSTRUN FTP RETRY INTERVAL"), c.ftp_retry_interval);
  v.Text(key("CHANNEL x POSTRUN FTP ADDRESS"), c.ftp_address, 99);
  v.Text(key("CHANNEL x POSTRUN FTP USERNAME"), c.ftp_username, 99);
  v.Password(
      key("CHANNEL x POSTRUN FTP PASSWORD"), c.ftp_password,
      [&c] {
        return CredentialKey{FtpCredentialAccount(c.ftp_address.str(), c.ftp_username.str()),
                             c.ftp_address.str()};
      },
      99, kPlain);
  v.Int(key("CHANNEL x POSTRUN FTP COPY DIRECT"), c.ftp_copy_direct);
  v.Int(key("CHANNEL x POSTRUN FTP RECEIVE"), c.ftp_receive);
  v.Int(key("CHANNEL x POSTRUN FTP RECEIVE INTERVAL"), c.ftp_receive_interval);
  v.Int(key("CHANNEL x POSTRUN FTP RECEIVE DELETE"), c.ftp_receive_delete);
  v.Int(key("CHANNEL x POSTRUN FTP RECEIVE 3D"), c.ftp_receive_3d);
  v.Int(key("CHANNEL x POSTRUN FTP RECEIVE DATABASE"), c.ftp_receive_database);
  v.Int(key("CHANNEL x POSTRUN FTP RECEIVE CHANNEL 1"), c.ftp_receive_channel_1);
  v.Text(key("CHANNEL x POSTRUN FTP RECEIVE PATH"), c.ftp_receive_path, 99, kKeepWhenEmpty);
  v.Int(key("CHANNEL x POSTRUN EMAIL"), c.postrun_email, kNotIncremental);
}

// Texts without a keep flag: a whole-file load empties a field whose key is missing, so the
// previous method's description does not linger, while an incremental load takes only texts that
// are not empty.
template <typename ChannelRecord, typename Visitor>
void VisitDetailsKeys(ChannelRecord& c, int ch, Visitor& v) {
  auto key = [ch](std::string_view pattern) { return ChannelKey(pattern, ch); };
  v.Text(key("CHANNEL x LAB NAME"), c.lab_name, 40);
  v.Text(key("CHANNEL x CLIENT"), c.client, 40);
  v.Text(key("CHANNEL x CLIENT ID"), c.client_id, 10);
  v.Text(key("CHANNEL x COLLECTION DATE"), c.collection_date, 15);
  v.Text(key("CHANNEL x HOLDING TIME"), c.holding_time, 15);
  v.Text(key("CHANNEL x METHOD"), c.method, 40);
  v.Text(key("CHANNEL x LAB ID"), c.lab_id, 40);
  v.Text(key("CHANNEL x COLUMN"), c.column, 40);
  v.Text(key("CHANNEL x CARRIER"), c.carrier, 40);
  v.Text(key("CHANNEL x SAMPLE"), c.sample_name, 40);
  // Loading a method saved under one operator does not replace the name while another user is
  // logged in.
  v.Text(key("CHANNEL x OPERATOR"), c.operator_name, 40, kNotWhileLoggedIn);
  v.Text(key("CHANNEL x QC BATCH"), c.qc_batch, 40);
  // This text may run over several lines; the flag lets it travel as one key with one value.
  v.Text(key("CHANNEL x CONDITIONS"), c.conditions, 1023, kLineBreaks);
}

// Visited right after the details keys of the same channel. Apart from the two trigger levels and
// the two ranged numbers, the entries are plain numbers that keep their value when the key is
// missing.
template <typename ChannelRecord, typename Visitor>
void VisitDataloggerKeys(ChannelRecord& c, int ch, Visitor& v) {
  auto key = [ch](std::string_view pattern) { return ChannelKey(pattern, ch); };
  v.Int(key("CHANNEL x DATALOGGER"), c.datalogger);
  v.Real(key("CHANNEL x DATALOGGER OFFSET"), c.datalogger_offset);
  v.Real(key("CHANNEL x DATALOGGER GAIN"), c.datalogger_gain);
  v.Int(key("CHANNEL x DATALOGGER DECIMALS"), c.datalogger_decimals);
  v.Int(key("CHANNEL x DATALOGGER CALIBRATION"), c.datalogger_calibration);
  v.Int(key("CHANNEL x DATALOGGER COMPONENT"), c.datalogger_component);
  v.Int(key("CHANNEL x DATALOGGER OUTPUT"), c.datalogger_output);
  v.Ranged(key("CHANNEL x DATALOGGER OUTPUT CHANNEL"), c.datalogger_output_channel,
           Range{0, kChannelCount - 1, 1});
  v.Int(key("CHANNEL x DATALOGGER SAVE PERIOD"), c.datalogger_save_period);
  // Held as a double but written as a whole number, so a level of 2.5 would not come back as 2.5
  // after a save and a load.
  v.Whole(key("CHANNEL x DATALOGGER AUTORANGE TRIGGER HI"), c.autorange_high);
  v.Whole(key("CHANNEL x DATALOGGER AUTORANGE TRIGGER LO"), c.autorange_low);
  v.Int(key("CHANNEL x DATALOGGER AUTORANGE HI COMPONENT"), c.autorange_use_component);
  v.Int(key("CHANNEL x DATALOGGER AUTORANGE HI COMPONENT NUMBER"), c.autorange_component);
  v.Int(key("CHANNEL x DATALOGGER AUTORANGE HI RELAY"), c.autorange_use_relay);
  // Relays count from 0, so the fallback of 1 is the second one, which RelayDescriptionKey writes
  // as B.
  v.Ranged(key("CHANNEL x DATALOGGER AUTORANGE HI RELAY NUMBER"), c.autorange_relay,
           Range{0, kRelayCount - 1, 1});
}

// The settings, run description and post-run keys of channel `ch` (0..5).
template <typename ChannelRecord, typename Visitor>
void VisitChannelKeys(ChannelRecord& c, int ch, Visitor& v) {
  auto key = [ch](std::string_view pattern) { return ChannelKey(pattern, ch); };
  // Here -1 is a value a file may state, meaning no channel. A number past the last channel, such
  // as 6, reads as -1 too.
  constexpr Range kChannelOrNone{-1, kChannelCount - 1, -1};
  // Takes the channel number as well as the record, because the reader gathers one flag per
  // channel for ApplyActiveFlags to copy once the channel files are loaded.
  v.Active(key("CHANNEL x ACTIVE"), c, ch);
  // Rate, Port and ProgramFile receive the whole record instead of one field, so which fields they
  // use is settled in the visitor.
  v.Rate(key("CHANNEL x RATE"), c);
  v.Int(key("CHANNEL x TIME"), c.run_length);
  v.Int(key("CHANNEL x BOARD"), c.board, kNotIncremental);
  v.Int(key("CHANNEL x DISPLAY"), c.display);
  v.Real(key("CHANNEL x DISPLAY MIN"), c.display_min);
  v.Real(key("CHANNEL x DISPLAY MAX"), c.display_max);
  v.Text(key("CHANNEL x INSTRUMENT"), c.instrument, 24);
  v.Port(key("CHANNEL x PORT"), c);
  v.Int(key("CHANNEL x REMOTE START"), c.remote_start);
  v.Int(key("CHANNEL x ACQUIRE FROM PREVIOUS"), c.acquire_from_previous);
  v.Text(key("CHANNEL x FILE"), c.data_file, 265);
  v.ProgramFile(key("CHANNEL x TEMP FILE"), c);
  v.Int(key("CHANNEL x TEMPERATURE TYPE"), c.temperature_type);
  v.Int(key("CHANNEL x PUMP PORT"), c.pump_port);
  v.Text(key("CHANNEL x EVENT FILE"), c.event_file, 265, kProgramPath);
  v.Ranged(key("CHANNEL x TRIGGER GROUP"), c.group, Range{0, kGroupCount - 1, 0}, kNotIncremental);
  v.Int(key("CHANNEL x ISOTEMP"), c.isotemp);
  v.Real(key("CHANNEL x DAC SCALE"), c.dac_scale);
  v.Int(key("CHANNEL x DAC OFFSET"), c.dac_offset);
  v.Ranged(key("CHANNEL x BASELINE"), c.baseline_channel, kChannelOrNone);
  v.Ranged(key("CHANNEL x OVERLAY"), c.overlay, kChannelOrNone);
  // The upper end is kChannelCount itself, which allows 0..6. The value must therefore not be used
  // as a direct index into the six channels.
  v.Ranged(key("CHANNEL x SPIKE"), c.spike_channel, Range{0, kChannelCount, 0});
  // The channel digit is filled in first and the number is appended after it: for `ch` 0 and `i` 5
  // the key is "CHANNEL 1 MERGE 6", bound to merge[5].
  for (int i = 0; i < kChannelCount; ++i)
    v.Int(NumberedKey(key("CHANNEL x MERGE "), i + 1), c.merge[static_cast<size_t>(i)]);
  v.Real(key("CHANNEL x OV SH X"), c.overlay_shift_x);
  v.Real(key("CHANNEL x OV SH Y"), c.overlay_shift_y);
  v.Real(key("CHANNEL x OV FAC X"), c.overlay_factor_x);
  v.Real(key("CHANNEL x OV FAC Y"), c.overlay_factor_y);
  v.Int(key("CHANNEL x ABSORBANCE MODE"), c.absorbance_mode);
  VisitPostrunKeys(c, ch, v);
  // Both placeholders are replaced: `ch` 1 with `relay` 2 gives "CHANNEL 2 EVENT C DESCRIPTION".
  // The letter follows the index, so reordering the array would move texts to other relays.
  for (int relay = 0; relay < kRelayCount; ++relay) {
    v.Text(RelayDescriptionKey(ch, relay), c.event_descriptions[static_cast<size_t>(relay)], 25);
  }
  v.Int(key("CHANNEL x INTEGRATE"), c.integrate);
  // LoadComponents joins this name to the data directory after the key pass; an empty name leaves
  // the channel without components.
  v.Text(key("CHANNEL x COMP FILE"), c.component_file, 265, kProgramPath);
  v.Real(key("CHANNEL x RELATIVE START"), c.relative_start);
  v.Real(key("CHANNEL x UNRETAINED"), c.unretained);
  v.Real(key("CHANNEL x PEAK SENS"), c.peak_sensitivity);
  v.Real(key("CHANNEL x BASE SENS"), c.base_sensitivity);
  v.Real(key("CHANNEL x AREA REJECT"), c.area_reject);
  v.Real(key("CHANNEL x STANDARD WEIGHT"), c.standard_weight);
  v.Real(key("CHANNEL x SAMPLE WEIGHT"), c.sample_weight);
  v.Int(key("CHANNEL x TANGENTS"), c.tangents);
  VisitDetailsKeys(c, ch, v);
  VisitDataloggerKeys(c, ch, v);
  v.Real(key("CHANNEL x NORM AREA ADJUSTMENT"), c.norm_area_adjustment);
  v.Int(key("CHANNEL x REVERSE POLARITY"), c.reverse_polarity);
}

// The multi-channel print settings (written after the channel blocks).
template <typename Settings, typename Visitor>
void VisitPrintKeys(Settings& o, Visitor& v) {
  // Shifted by one between file and memory: a 3 in the file is channel index 2. The keys of this
  // list are all closed to incremental files, so a partial method leaves the print choices alone.
  v.ChannelNumber("PRINT CHANNEL", o.print_channel, kNotIncremental);
  v.Int("PRINT MULTI CHANNEL", o.print_multi_channel, kNotIncremental);
  v.Int("PRINT USE CHANNEL 1", o.print_use_channel_1, kNotIncremental);
  // These keys look like channel keys, but their fields belong to the method-wide record. A
  // per-channel load therefore does not read them.
  for (int ch = 0; ch < kChannelCount; ++ch) {
    v.Int(ChannelKey("CHANNEL x PRINT MULTI CHANNEL", ch),
          o.print_multi_channels[static_cast<size_t>(ch)], kNotIncremental);
  }
}

// One channel's report settings.
template <typename Report, typename Visitor>
void VisitReportKeys(Report& r, int ch, Visitor& v) {
  // `ch` only shapes the key here. The caller must pass the report record of the same channel, or
  // one channel's layout would be filed under another's number.
  auto key = [ch](std::string_view pattern) { return ChannelKey(pattern, ch); };
  v.Int(key("CHANNEL x PRINT COPIES"), r.copies);
  v.Int(key("CHANNEL x PRINT HEADER"), r.print_header);
  v.Int(key("CHANNEL x PRINT HEADER TEMP LIST"), r.header_temp_list);
  v.Int(key("CHANNEL x PRINT HEADER EVENT LIST"), r.header_event_list);
  v.Int(key("CHANNEL x PRINT HEADER COMP LIST"), r.header_comp_list);
  v.Font(key("CHANNEL x PRINT HEADER FONT"), r.header_font);
  v.Int(key("CHANNEL x PRINT CHROM"), r.print_chrom);
  v.Font(key("CHANNEL x PRINT CHROM FONT"), r.chrom_font);
  v.Font(key("CHANNEL x PRINT LEFT FONT"), r.left_font);
  v.Font(key("CHANNEL x PRINT PEAK FONT"), r.peak_font);
  v.Font(key("CHANNEL x PRINT RIGHT FONT"), r.right_font);
  v.Int(key("CHANNEL x PRINT REPORT"), r.print_report);
  v.Int(key("CHANNEL x PRINT CONF REPORT"), r.conf_report);
  v.ChannelNumber(key("CHANNEL x PRINT CONF CHANNEL"), r.conf_channel);
  v.Int(key("CHANNEL x PRINT QC REPORT"), r.qc_report);
  v.Int(key("CHANNEL x PRINT RECOGNIZED PEAKS"), r.recognized_only);
  v.Int(key("CHANNEL x PRINT CHROMATOGRAM PEAKS"), r.printed_peaks_only);
  v.Int(key("CHANNEL x PRINT UNDETECTED COMPONENTS"), r.undetected_components);
  v.Int(key("CHANNEL x PRINT REP NEW PAGE"), r.report_new_page);
  v.Int(key("CHANNEL x PRINT REP MARGIN"), r.report_margin);
  v.Font(key("CHANNEL x PRINT REPORT FONT"), r.report_font);
  v.Real(key("CHANNEL x PRINT MIN"), r.print_min);
  v.Real(key("CHANNEL x PRINT MAX"), r.print_max);
  v.Int(key("CHANNEL x PRINT START"), r.print_start);
  v.Int(key("CHANNEL x PRINT STOP"), r.print_stop);
  v.Real(key("CHANNEL x PRINT CHARTSPEED"), r.chart_speed);
  v.Int(key("CHANNEL x PRINT USE SCREEN LIMITS"), r.use_screen_limits);
  v.Int(key("CHANNEL x PRINT RETENTION WINDOWS"), r.retention_windows);
  // Fields count from 0 and take two digits, so field 7 of `ch` 0 is "CHANNEL 1 PRINT FIELD 07
  // HEADER". Only the last two digits are used, so a field 107 would repeat that key; the counts
  // must not pass 100.
  for (int field = 0; field < kReportHeaderItems; ++field) {
    v.Int(PrintFieldKey("CHANNEL x PRINT FIELD xx HEADER", ch, field),
          r.header_fields[static_cast<size_t>(field)]);
  }
  v.Fields(key("CHANNEL x PRINT FIELDS LEFT MARGIN"), r.left_fields);
  v.Fields(key("CHANNEL x PRINT FIELDS PEAK"), r.peak_fields);
  v.Fields(key("CHANNEL x PRINT FIELDS RIGHT MARGIN"), r.right_fields);
  // This key is also the beginning of the three margin and peak keys above, so a lookup has to
  // compare whole keys, not prefixes.
  v.Fields(key("CHANNEL x PRINT FIELDS"), r.report_fields);
  v.Fields(key("CHANNEL x PRINT CONF FIELDS"), r.conf_fields);
  v.Fields(key("CHANNEL x PRINT QC FIELDS"), r.qc_fields);
  // The titles have no keep flag, so a whole-file load without the key clears an earlier title; an
  // incremental load leaves them as they are.
  for (int field = 0; field < kResultColumnCount; ++field) {
    v.Text(PrintFieldKey("CHANNEL x PRINT FIELD xx OVERRIDE", ch, field),
           r.column_titles[static_cast<size_t>(field)], 50, kNotIncremental);
  }
}

// The display colours and pen widths (written last).
template <typename Settings, typename Visitor>
void VisitColorKeys(Settings& o, Visitor& v) {
  // Filling these fields does not by itself change the display: both loaders call the
  // colors_changed hook after the walk, so that pens and brushes are rebuilt.
  v.Color("BACKGROUND RGB", o.background_color);
  v.Color("LABEL RGB", o.label_color);
  v.Color("GRAPH RGB", o.graph_color);
  v.Color("ZERO LINE RGB", o.zero_line_color);
  v.Color("BASE LINE RGB", o.base_line_color);
  v.Color("CHROM LINE RGB", o.chrom_line_color);
  v.Color("PEAK RGB", o.peak_color);
  v.Color("OVERLAY RGB", o.overlay_color);
  v.Color("RETENTION RGB", o.retention_color);
  // The widths stand with the colours because they too belong to the pens which that hook
  // rebuilds.
  v.Int("CHROM THICKNESS", o.chrom_thickness);
  v.Int("OVERLAY THICKNESS", o.overlay_thickness);
}

}  // namespace corv::control_keys
