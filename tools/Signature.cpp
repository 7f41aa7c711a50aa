#include "tools/Signature.h"

#include <algorithm>
#include <cmath>

#include "core/ComponentEntry.h"
#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/TaggedFile.h"
#include "core/Text.h"
#include "core/TextEscapes.h"
#include "quant/QuantContext.h"

namespace corv {

namespace {

// A body line longer than this is no signature line; its rest is dropped
// rather than held in memory.
constexpr size_t kLineLimit = size_t{1} << 20;

double TotalArea(const Channel& channel) {
  double total = 0;
  for (const PeakRecord& r : channel.peak_results)
    if (!IsNoValue(r.quant_area)) total += r.quant_area;
  return total;
}

void KeepPeaks(const Channel& channel, int timing_rate, Signature& s) {
  const double threshold = TotalArea(channel) / 100;
  for (const PeakRecord& r : channel.peak_results) {
    if (IsNoValue(r.quant_area) || !(r.quant_area > threshold)) continue;
    SignaturePeak p;
    p.area = p.rel_area = r.quant_area;
    p.time = p.std_time = static_cast<double>(IndexToMilliMinutes(r.apex, timing_rate)) / 1000;
    if (r.component != nullptr) p.name = r.component->name.str();
    s.peaks.push_back(std::move(p));
  }
}

// Without a spread of times or a positive weight the standardized times
// would be 0 / 0: they are all set to 0 and the signature matches nothing.
void MarkUnmatchable(Signature& s) {
  s.matchable = false;
  for (SignaturePeak& p : s.peaks) p.std_time = 0;
}

void Standardize(Signature& s) {
  double max = 0;
  for (const SignaturePeak& p : s.peaks) max = std::max(max, p.area);
  if (!(max > 0)) {
    for (SignaturePeak& p : s.peaks) p.rel_area = 0;
    return MarkUnmatchable(s);
  }
  double weight = 0, weighted_time = 0;
  for (SignaturePeak& p : s.peaks) {
    p.rel_area = p.area / max;
    weight += p.rel_area;
    weighted_time += p.time * p.rel_area;
  }
  if (!(weight > 0)) return MarkUnmatchable(s);
  const double mean = weighted_time / weight;
  double spread = 0;
  for (SignaturePeak& p : s.peaks) {
    p.std_time = p.time - mean;
    spread += p.rel_area * p.std_time * p.std_time;
  }
  const double sd = std::sqrt(spread / weight);
  if (!(sd > 0) || !std::isfinite(sd)) return MarkUnmatchable(s);
  for (SignaturePeak& p : s.peaks) p.std_time /= 3 * sd;
}

// A stored signature needs two different times among its ranked peaks to
// have a pattern (a file of one peak holds a time of 0 / 0).
bool HasTimeSpread(const Signature& s) {
  const SignaturePeak* first = nullptr;
  for (const SignaturePeak& p : s.peaks) {
    if (!(p.rel_area > 0)) continue;
    if (first == nullptr)
      first = &p;
    else if (p.std_time != first->std_time)
      return true;
  }
  return false;
}

std::string StemOf(const std::string& path) {
  const std::string file = FileNamePart(path);
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

// fgets with a buffer of 255: a longer line comes in pieces, each handled
// as a line of its own; a line of exactly 254 characters leaves its line
// end as an empty piece, which ends the body.
std::vector<std::string_view> Pieces(std::string_view line) {
  std::vector<std::string_view> pieces;
  do {
    std::string_view piece = CutToUtf16Units(line, kSignatureLinePiece);
    if (piece.empty()) piece = line.substr(0, 1);  // never stall on a lone unit
    pieces.push_back(piece);
    line.remove_prefix(piece.size());
  } while (!line.empty());
  return pieces;
}

enum class BodyResult { kEnd, kGoOn, kBad };

BodyResult TakePiece(std::string_view piece, Signature& s) {
  if (piece.empty() || static_cast<unsigned char>(piece[0]) < 32) return BodyResult::kEnd;
  SignaturePeak peak;
  bool is_peak = false;
  if (!ParseSignatureLine(piece, peak, is_peak)) return BodyResult::kBad;
  if (is_peak) s.peaks.push_back(std::move(peak));
  return BodyResult::kGoOn;
}

bool ReadBody(InputFile& file, Signature& s) {
  std::string line;
  while (file.ReadLine(line, kLineLimit)) {
    for (std::string_view piece : Pieces(line)) {
      const BodyResult r = TakePiece(piece, s);
      if (r == BodyResult::kBad) return false;
      if (r == BodyResult::kEnd) return true;
    }
  }
  return true;
}

bool WriteFile(const Signature& signature, const std::string& path, Host& host) {
  OutputFile file;
  if (!file.Open(ToNativePath(path), "wt")) {
    ReportWriteError(host, file.error(), path);
    return false;
  }
  TaggedWriter writer(file, path, false, host);
  if (!writer.WriteType(kSignatureFileType) || !writer.WriteValue("VERSION", "1")) return false;
  for (const SignaturePeak& p : signature.peaks)
    if (!writer.WriteBody(FormatSignatureLine(p))) return false;
  return writer.Commit();
}

}  // namespace

std::optional<Signature> MakeSignature(const Channel& channel, int timing_rate) {
  Signature s;
  KeepPeaks(channel, timing_rate, s);
  if (s.peaks.empty()) return std::nullopt;
  Standardize(s);
  return s;
}

std::vector<int32_t> SizeOrder(const Signature& signature) {
  std::vector<int32_t> order;
  for (size_t i = 0; i < signature.peaks.size(); ++i)
    if (signature.peaks[i].rel_area > 0) order.push_back(static_cast<int32_t>(i));
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return signature.peaks[static_cast<size_t>(a)].rel_area >
           signature.peaks[static_cast<size_t>(b)].rel_area;
  });
  return order;
}

void NumberPeaks(Signature& signature) {
  signature.size_order = SizeOrder(signature);
  for (SignaturePeak& p : signature.peaks) p.number = 0;
  int32_t number = 0;
  for (int32_t i : signature.size_order) signature.peaks[static_cast<size_t>(i)].number = ++number;
  signature.peak_count = number;
  signature.rank = 0;
}

std::string FormatSignatureLine(const SignaturePeak& peak) {
  std::string line = "PEAK,";
  for (double v : {peak.area, peak.time, peak.rel_area, peak.std_time}) {
    AppendFixed(line, v);
    line += ',';
  }
  line += EscapeCommas(peak.name);
  line += ",\r\n";
  return line;
}

bool WriteSignature(const Signature& signature, const std::string& path, Host& host) {
  host.Trace("Saving signature file " + path + "...");
  if (!WriteFile(signature, path, host)) return false;
  host.Trace("..saved");
  return true;
}

// "PEAK,%lf,%lf,%lf,%lf,%44[^,],": the name is what stands before the next
// comma, cut to 44 characters; an empty field leaves it empty. A name that
// runs to the line end stops before it, so that writing it back keeps one
// peak to a line.
bool ParseSignatureLine(std::string_view line, SignaturePeak& peak, bool& is_peak) {
  is_peak = line.starts_with("PEAK");
  if (!is_peak) return true;
  size_t pos = 0;
  if (!ScanLiteral(line, pos, "PEAK,")) return false;
  for (double* v : {&peak.area, &peak.time, &peak.rel_area, &peak.std_time}) {
    if (v != &peak.area && !ScanLiteral(line, pos, ",")) return false;
    if (!ScanReal(line, pos, *v)) return false;
  }
  if (!ScanLiteral(line, pos, ",")) return true;
  const std::string_view rest = line.substr(pos);
  peak.name = std::string(
      CutToUtf16Units(rest.substr(0, rest.find_first_of(",\r\n")), kSignaturePeakNameMax));
  return true;
}

std::optional<Signature> ReadSignature(const std::string& path, Host& host) {
  InputFile file;
  if (!file.Open(ToNativePath(path), true)) return std::nullopt;
  TaggedList list;
  if (ReadTaggedHeader(file, path, kSignatureFileType, false, list, host) != kTaggedRead)
    return std::nullopt;
  list.Clear();  // VERSION is not checked
  Signature s;
  s.name = StemOf(path);
  if (!ReadBody(file, s)) return std::nullopt;
  s.matchable = HasTimeSpread(s);
  return s;
}

std::string SignatureBaseName(std::string_view data_file) {
  const size_t length = Utf16Length(data_file);
  if (length <= 5) return std::string(data_file);
  return std::string(CutToUtf16Units(data_file, length - 4));
}

SaveSignatureResult SaveSignature(const ChannelTable& table, int channel, Host& host,
                                  const ChooseSignatureFile* choose, const std::string& dir) {
  const std::optional<Signature> s = MakeSignature(table[channel], table.timing_rate());
  if (!s) {
    if (choose != nullptr) host.Warn(Message(msg::kSignatureNoPeaks));
    return SaveSignatureResult::kNoPeaks;
  }
  const std::string base = SignatureBaseName(table[channel].data_file.str());
  std::string path;
  if (choose != nullptr) {
    const std::optional<std::string> chosen = (*choose)(base);
    if (!chosen) return SaveSignatureResult::kCancelled;
    path = *chosen;
  } else {
    path = JoinPath(dir, base + std::string(kSignatureExtension));
  }
  return WriteSignature(*s, path, host) ? SaveSignatureResult::kSaved
                                        : SaveSignatureResult::kFailed;
}

}  // namespace corv
