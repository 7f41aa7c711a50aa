// smooth and combine: the smoothing and channel arithmetic tools on stored
// chromatograms, for scripts.

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "app/cli/CliCommand.h"
#include "app/cli/CliSession.h"
#include "app/cli/DefaultIntegration.h"
#include "app/cli/RecordJson.h"
#include "core/FileIdentity.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "tools/ChannelArithmetic.h"
#include "tools/Smoothing.h"

namespace corv::cli {

namespace {

// Smooths one stored chromatogram, or adds or subtracts two, and writes the outcome to a new file.
// Both commands check the arguments and the output path first, then open a CliSession, load the
// inputs into its channels, run the tool there and pass the session to WriteResult. Channel 0 is
// where the result stands in both cases, and it is the channel WriteResult writes. Wrong arguments
// throw UsageError, while failures of the work itself return 1.
int32_t IntOption(const CliArgs& args, const char* name, int32_t current) {
  const auto text = args.Option(name);
  if (!text) return current;
  int32_t v = 0;
  size_t pos = 0;
  // The scan must use up the whole text: "12x" stops before its end and is refused instead of
  // being read as 12.
  if (!ScanInt32(*text, pos, v) || pos != text->size())
    throw UsageError{std::string("--") + name + " needs a whole number"};
  return v;
}

// The presence test comes first, so the 0 handed to IntOption is never returned as a value.
int32_t RequiredIntOption(const CliArgs& args, const char* name) {
  if (!args.Option(name)) throw UsageError{std::string("--") + name + " is required"};
  return IntOption(args, name, 0);
}

// Refuses to write over an input: a failed write would lose it.
bool WritesOverInput(const std::string& out, const std::string& in, const char* command,
                     std::ostream& err) {
  if (!SameFile(ToNativePath(out), ToNativePath(in))) return false;
  err << "corvantile-cli " << command << ": " << out << " would be written over the input " << in
      << "\n";
  // True means refused with the message already printed; the callers just return 1.
  return true;
}

// Writes channel 0 and returns the exit status.
int WriteResult(CliSession& session, const std::string& path, bool json, std::ostream& out) {
  auto& ctx = session.chromatograms();
  // Loading left this option set for the input's extension, so it has to be set again for the
  // output. With IN.CHR and OUT.ASC it is false during the load and true for the write.
  ctx.options.ascii = CliSession::IsTextChromatogramName(path);
  if (WriteChromatogram(ctx, 0, path, false, false) != 1) return 1;
  const Channel& c = session.channels()[0];
  if (json) {
    out << JsonText(nlohmann::ordered_json{{"written", path},
                                           {"sample_count", c.sample_count},
                                           {"peaks", c.peak_results.size()}},
                    -1)
        << "\n";
  }
  return 0;
}

}  // namespace

int RunSmooth(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 2) throw UsageError{"expected IN and OUT"};
  SmoothSettings s{0, 0, RequiredIntOption(args, "type"), RequiredIntOption(args, "width"), 2, 1};
  // Passing the current value as the fallback keeps the order 2 and the single pass set above when
  // the options are absent.
  s.order = IntOption(args, "order", s.order);
  s.iterations = IntOption(args, "iterations", s.iterations);
  if (WritesOverInput(args.positional[1], args.positional[0], "smooth", err)) return 1;
  CliSession session(err, args.settings_file);
  UseDefaultIntegration(session.channels()[0]);
  if (!session.LoadChromatogram(0, args.positional[0])) return 1;
  const SmoothOutcome outcome = SmoothChannel(session.channels(), s, session.integration());
  if (outcome.status == SmoothStatus::kRejected) {
    err << "corvantile-cli smooth: " << outcome.message << "\n";
    return 1;
  }
  if (outcome.status == SmoothStatus::kNothingToSmooth) {
    err << "corvantile-cli smooth: nothing to smooth (no samples or a width below 1)\n";
    // A failure status, because OUT has not been written.
    return 1;
  }
  return WriteResult(session, args.positional[1], args.json, out);
}

int RunCombine(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 3) throw UsageError{"expected DEST, SOURCE and OUT"};
  ArithmeticSettings s;
  s.subtract = !args.HasFlag("add");
  s.source = 1;
  s.destination = 0;
  // With 0, 1000 and 1000 the source is used sample for sample, unscaled. By the rule in the help,
  // a time factor of 2000 makes sample 100 read source sample 100 x 1000 / 2000 = 50, and a count
  // factor of 500 halves the counts.
  s.time_offset = IntOption(args, "offset", 0);
  s.time_factor = IntOption(args, "time-factor", 1000);
  s.count_factor = IntOption(args, "count-factor", 1000);
  if (WritesOverInput(args.positional[2], args.positional[0], "combine", err) ||
      WritesOverInput(args.positional[2], args.positional[1], "combine", err))
    return 1;
  CliSession session(err, args.settings_file);
  // Only channel 0 is prepared, since it is the destination; channel 1 just supplies the source
  // samples.
  UseDefaultIntegration(session.channels()[0]);
  if (!session.LoadChromatogram(0, args.positional[0])) return 1;
  if (!session.LoadChromatogram(1, args.positional[1])) return 1;
  // The host has echoed the reason to standard error.
  if (!CombineChannels(session.channels(), s, session.integration()).empty()) return 1;
  return WriteResult(session, args.positional[2], args.json, out);
}

}  // namespace corv::cli
