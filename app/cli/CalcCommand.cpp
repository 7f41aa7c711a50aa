// calc: check and evaluate a user calculation, alone or against a peak of a
// stored chromatogram with its component table, so that users can try an
// expression without the program.

#include <charconv>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/cli/CliCommand.h"
#include "app/cli/CliSession.h"
#include "app/cli/DefaultIntegration.h"
#include "app/cli/RecordJson.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "integration/Reintegrate.h"
#include "quant/PeakMeasure.h"
#include "tools/UserCalc.h"

namespace corv::cli {

namespace {

int IntOption(const CliArgs& args, const char* name, int fallback) {
  const auto text = args.Option(name);
  if (!text) return fallback;
  int v = 0;
  const auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
  if (ec != std::errc() || ptr != text->data() + text->size() || v < 1)
    throw UsageError{std::string("--") + name + " needs a whole number from 1"};
  return v;
}

// The shortest text that reads back as the same number.
std::string NumberText(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

struct Target {
  const ComponentEntry* component = nullptr;
  const PeakRecord* peak = nullptr;
};

// --peak K is the K-th peak of the run (its component unless --component
// names one); --component N alone is that component's first peak with an
// area.
Target FindTarget(const CliArgs& args, const Channel& c) {
  Target t;
  const int number = IntOption(args, "component", 0);
  if (number > 0) {
    for (const ComponentEntry& e : c.components)
      if (e.number == number) t.component = &e;
    if (t.component == nullptr)
      throw UsageError{"no component " + std::to_string(number) + " in the component file"};
  }
  if (const int k = IntOption(args, "peak", 0); k > 0) {
    int i = 0;
    for (const PeakRecord& r : c.peak_results)
      if (++i == k) t.peak = &r;
    if (t.peak == nullptr) throw UsageError{"the run has " + std::to_string(i) + " peaks"};
    if (t.component == nullptr) t.component = t.peak->component;
  } else if (t.component != nullptr) {
    for (const PeakRecord& r : c.peak_results) {
      if (r.component == t.component && !IsNoValue(r.quant_area)) {
        t.peak = &r;
        break;
      }
    }
  }
  return t;
}

}  // namespace

int RunCalc(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 1) throw UsageError{"expected one expression"};
  const bool text = args.HasFlag("text");
  const auto file = args.Option("file");
  if (!file && (args.Option("components") || args.Option("component") || args.Option("peak")))
    throw UsageError{"--components, --component and --peak need --file"};
  CliSession session(err, args.settings_file);
  Channel& c = session.channels()[0];
  Target target;
  if (file) {
    UseDefaultIntegration(c);
    if (!session.LoadChromatogram(0, *file)) return 1;
    if (const auto components = args.Option("components")) {
      bool ok = false;
      session.ReadComponents(c, *components, &ok);
      if (!ok) return 1;
      c.component_file = FileNamePart(*components);
    }
    Reintegrate(session.channels(), 0, session.integration());
    target = FindTarget(args, c);
  }
  MeasureContext measures;
  measures.quant = session.quant();
  measures.sources = session.sources();
  const CalcResult r =
      EvaluateExpression(args.positional[0], text, target.component, target.peak, c, &measures);
  if (args.json) {
    nlohmann::ordered_json doc;
    doc["check"] = r.check;
    if (text)
      doc["value"] = r.text;
    else
      doc["value"] = r.number;
    out << JsonText(doc) << "\n";
  } else {
    out << r.check << "\n" << (text ? r.text : NumberText(r.number)) << "\n";
  }
  return 0;
}

}  // namespace corv::cli
