#pragma once
// Chromatogram signatures: a run reduced to its significant peaks, each with
// a standardized retention time (the area-weighted centre at 0, three
// weighted standard deviations one unit) and an area relative to the largest.
// Signatures are stored in signature files (.CHRSIG) and matched against the
// current run by SignatureMatch.h.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Channel.h"
#include "platform/Host.h"

namespace corv {

inline constexpr std::string_view kSignatureFileType = "SIGNATURE";
inline constexpr std::string_view kSignatureExtension = ".CHRSIG";
inline constexpr size_t kSignaturePeakNameMax = 44;  // UTF-16 units
// Body lines are read in pieces of this many characters, each a line of its own.
inline constexpr size_t kSignatureLinePiece = 254;

struct SignaturePeak {
  int32_t number = 0;  // place in size order from 1; 0 when not numbered
  double time = 0;     // apex, minutes
  double area = 0;
  double std_time = 0;
  double rel_area = 0;   // area / the signature's largest area
  std::string name;      // component name, at most 44 UTF-16 units
  bool matched = false;  // paired in the search in progress
  int32_t partner = -1;  // index of the paired peak in the other signature
};

struct Signature {
  // A stored signature's file name without its extension; empty for the
  // signature of the current chromatogram.
  std::string name;
  std::vector<SignaturePeak> peaks;  // in the order made or read
  // Peak indices by decreasing rel_area, equal ones in list order; peaks
  // whose rel_area is not above 0 are left out. Set by NumberPeaks.
  std::vector<int32_t> size_order;
  int32_t peak_count = 0;
  double map_slope = 1.0;  // mapped time = map_slope × std_time + map_offset
  double map_offset = 0;
  double distance = 0;  // from the current signature, after matching
  int32_t rank = 0;     // 1 for the smallest distance; 0 until ranked
  // False for a signature without a time pattern (its kept peaks' times have
  // no spread, or none of its areas is positive): its standardized times
  // would be 0 / 0, so it pairs with nothing and every distance to it is the
  // sum of the penalties.
  bool matchable = true;
};

// The signature of the channel's peak records: records whose quant_area is
// a value strictly above 1 % of the total, with apex times converted at
// `timing_rate` (channel 1's rate). None when no record is kept.
std::optional<Signature> MakeSignature(const Channel& channel, int timing_rate);

// Indices of the peaks in size order.
std::vector<int32_t> SizeOrder(const Signature& signature);

// Numbers the peaks 1, 2, ... in size order (the others get 0), sets
// size_order and peak_count, and resets the rank.
void NumberPeaks(Signature& signature);

// The PEAK body line: "PEAK,%f,%f,%f,%f,%s,\r\n" with area, time, rel_area,
// std_time and the name through EscapeCommas. Written in text mode, the line
// ends CR CR LF on disk.
std::string FormatSignatureLine(const SignaturePeak& peak);

// Writes the signature file; false after the file error notice (the
// previous file at `path` stays).
bool WriteSignature(const Signature& signature, const std::string& path, Host& host);

// The signature stored in `path`; none when the file cannot be opened (no
// notice), is of another kind (message 14 as a file notice) or holds a PEAK
// line with fewer than four numbers. Names are kept as stored.
std::optional<Signature> ReadSignature(const std::string& path, Host& host);

// Parses one body piece. Returns false for a PEAK line with fewer than four
// numbers; `is_peak` says whether the piece was a PEAK line at all.
bool ParseSignatureLine(std::string_view line, SignaturePeak& peak, bool& is_peak);

// The data file name without its last four characters when it is longer
// than five: RUN001.CHR gives RUN001, A.CH stays A.CH.
std::string SignatureBaseName(std::string_view data_file);

// Asks the user for the file to save (initial name: the base name); none
// when the user cancels.
using ChooseSignatureFile = std::function<std::optional<std::string>(const std::string& base)>;

enum class SaveSignatureResult { kSaved, kNoPeaks, kCancelled, kFailed };

// Makes channel `channel`'s signature and writes it. With `choose`: "No
// peaks" as a warning when there is no signature, and the file the user
// picks. Without: silently nothing when there is no signature, else the base
// name followed by ".CHRSIG" in `dir` (the working directory when empty).
SaveSignatureResult SaveSignature(const ChannelTable& table, int channel, Host& host,
                                  const ChooseSignatureFile* choose, const std::string& dir = {});

}  // namespace corv
