// Arbitrary bytes as a signature file. A signature read, written and read
// again writes the same bytes a second time; a signature with a pattern
// matches itself at distance 0; and on small signatures the bounded search
// gives bit for bit the distance of the plain one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/FileIO.h"
#include "fuzz/FuzzSupport.h"
#include "platform/HeadlessHost.h"
#include "tools/Signature.h"
#include "tools/SignatureMatch.h"

namespace {

// Bounds the work one input can ask for: the plain search is exponential.
constexpr size_t kSelfMatchPeaks = 400;
constexpr size_t kPlainSearchPeaks = 7;

std::string Bytes(const std::string& path) {
  std::string out;
  corv::InputFile file;
  if (!file.Open(path, false)) return out;
  char buffer[4096];
  for (size_t n; (n = file.Read(buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  return out;
}

// A value too large for its line (a line is read in pieces of 254) cannot
// come back as written; no signature the program makes has one.
bool LinesFit(const corv::Signature& s) {
  for (const corv::SignaturePeak& p : s.peaks)
    if (corv::FormatSignatureLine(p).size() > corv::kSignatureLinePiece) return false;
  return true;
}

void CheckRoundTrip(const corv::Signature& s, corv::Host& host) {
  if (corv::fuzz::ScratchDir().empty() || !LinesFit(s)) return;
  const std::string first = corv::fuzz::ScratchDir() + "/first.CHRSIG";
  const std::string second = corv::fuzz::ScratchDir() + "/second.CHRSIG";
  corv::fuzz::Check(corv::WriteSignature(s, first, host));
  const std::optional<corv::Signature> again = corv::ReadSignature(first, host);
  corv::fuzz::Check(again.has_value());
  corv::fuzz::Check(corv::WriteSignature(*again, second, host));
  corv::fuzz::Check(Bytes(first) == Bytes(second));
}

void CheckMatching(corv::Signature s) {
  if (s.peaks.size() > kSelfMatchPeaks) return;
  corv::NumberPeaks(s);
  corv::Signature copy = s;
  const double self = corv::MatchDistance(s, copy, 0);
  if (s.matchable && !s.size_order.empty()) corv::fuzz::Check(self == 0);
  corv::fuzz::Check(self >= 0);  // never NaN
  if (s.peaks.size() > kPlainSearchPeaks) return;
  corv::Signature other;
  for (double t : {-0.4, -0.1, 0.0, 0.2, 0.5})
    other.peaks.push_back({.std_time = t, .rel_area = 0.5 + t});
  corv::NumberPeaks(other);
  const double pruned = corv::MatchDistance(s, other, 0, {.prune = true});
  const double plain = corv::MatchDistance(s, other, 0, {.prune = false});
  corv::fuzz::Check(pruned == plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!corv::fuzz::StoreInput(data, size)) return 0;
  corv::HeadlessHost host;
  const std::optional<corv::Signature> s = corv::ReadSignature(corv::fuzz::InputPath(), host);
  if (!s) return 0;
  CheckRoundTrip(*s, host);
  CheckMatching(*s);
  return 0;
}
