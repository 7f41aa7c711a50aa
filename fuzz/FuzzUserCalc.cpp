// Arbitrary bytes as a user calculation: parsing must stay within the text,
// every error must name a position inside it, and evaluating any text, with
// its own column named however often, must end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Channel.h"
#include "fuzz/FuzzSupport.h"
#include "quant/PeakMeasure.h"
#include "station/StationSources.h"
#include "tools/UserCalc.h"

namespace {

void CheckParse(const corv::CalcContext& ctx, std::string_view text, bool numeric) {
  const auto root = numeric ? corv::ParseNumericCalc(ctx, text) : corv::ParseTextCalc(ctx, text);
  if (!root) return;
  if (root->kind() == corv::TokenKind::Error) {
    const auto& error = static_cast<const corv::TokenError&>(*root);
    corv::fuzz::Check(error.position >= 0 && static_cast<size_t>(error.position) <= text.size());
  } else {
    corv::fuzz::Check(root->value_type ==
                      (numeric ? corv::ValueType::Numeric : corv::ValueType::Text));
    corv::fuzz::Check(!corv::DumpTokens(ctx, root.get()).empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const corv::CalcContext ctx;
  CheckParse(ctx, text, true);
  CheckParse(ctx, text, false);

  // The text as every calculation of a component with one peak.
  corv::ChannelTable channels;
  corv::Channel& c = channels[0];
  corv::ComponentEntry& row = c.components.emplace_back();
  row.number = 1;
  for (auto& e : row.calc_expr) e = text;
  for (auto& e : row.text_calc_expr) e = text;
  corv::PeakRecord peak;
  peak.apex = 0;
  peak.quant_area = peak.area = 5;
  peak.component = &row;
  c.peak_results.Insert(peak);
  const corv::StationSources sources;
  corv::MeasureContext measure;
  measure.quant = corv::QuantContext{&channels, nullptr};
  measure.sources = &sources;
  const corv::PeakRecord* first = &*c.peak_results.begin();
  for (int k = 0; k < corv::kCalcExpressions; ++k)
    (void)corv::EvaluateCalc(&row, first, k, c, &measure);
  for (int k = 0; k < corv::kTextCalcExpressions; ++k)
    (void)corv::EvaluateTextCalc(&row, first, k, c, &measure);
  return 0;
}
