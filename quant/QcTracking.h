#pragma once
// QC tracking: every posting of a finished run adds one entry per component
// to the front of its QC history, which travels in the calibration file as
// body lines
//   QC=area,amount,level+1,type,order+1,time,retention,"comment","batch"
// (reals "%lf", the time as the low 32 bits of seconds since 1970). Only the
// newest 51 entries are written, so older ones go at the next save and load.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Channel.h"
#include "quant/CalibrationContext.h"

namespace corv {

inline constexpr int kQcHistoryWritten = 51;
inline constexpr std::string_view kQcLinePrefix = "QC=";

// The body line of `entry`, ending "\r\n". A CR or LF ends a text, and a
// double quote in it is written as a single one, so that the texts stay
// within their quotes on reading.
std::string FormatQcLine(const QcEntry& entry);

// Reads a "QC=" line (its line end may still be there). True when at least
// the seven numbers were read; level and order are then one less than the
// file says, and the texts that follow in quotes are cut to 49 (comment) and
// 13 (batch) characters. A text may be empty; a CR or LF, or the end of the
// line, ends a text whose closing quote is missing. Level and type are kept as the file holds them,
// even outside 0..2 and 0..3.
bool ParseQcLine(std::string_view line, QcEntry& entry);

// Posts the channel's results: for every component in table order, an entry
// from its first record whose quant_area is a value (area, amount with a
// negative one as 0, apex time in milli-minutes; zeros without a record),
// with `level`, `order`, `type`, `comment`, the time now and the channel's
// QC batch text cut to 13 characters, at the front of its history; then its
// calibration file is written, joined to the data directory (components
// without a file name are not written). Running out of memory shows "Out of
// memory" and stops at that component. Returns the entries posted.
// Post-run processing calls it with the channel's postrun_qc_level,
// postrun_qc_order, postrun_qc_type and qc_comment.
int PostQc(const CalibrationContext& ctx, Channel& channel, int level, int order, int type,
           std::string_view comment);

}  // namespace corv
