// signature save / match: chromatogram signatures of stored runs, for
// scripts that keep a library of known samples.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "app/cli/CliCommand.h"
#include "app/cli/FileStation.h"
#include "app/cli/RecordJson.h"
#include "core/Paths.h"
#include "tools/Signature.h"
#include "tools/SignatureMatch.h"

namespace corv::cli {

namespace {

// Both verbs work on one chromatogram, which RunSignature opens into channel index 0 before
// handing over. Save reduces that channel to a signature and writes it to a file; Match compares
// it with stored signatures and lists them by rank. The FileStation belongs to RunSignature and
// outlives either call, so the station and channel references taken from it stay valid. Failures
// return 1 and wrong arguments throw UsageError.
int Save(const CliArgs& args, FileStation& files, std::ostream& out, std::ostream& err) {
  Station& station = files.station();
  const Channel& c = station.channels()[0];
  const auto named = args.Option("out");
  // Without --out the name comes from the chromatogram's file name alone, its folder dropped, plus
  // the signature extension.
  const std::string path = named ? *named
                                 : SignatureBaseName(FileNamePart(args.positional[1])) +
                                       std::string(kSignatureExtension);
  const std::optional<Signature> s = MakeSignature(c, station.channels().timing_rate());
  if (!s) {
    err << "corvantile-cli signature: no peaks above one per cent of the total area in "
        << args.positional[1] << "\n";
    return 1;
  }
  if (!WriteSignature(*s, path, station.host())) return 1;
  // An indent of -1 puts the JSON on a single line, so a script can read one line per call.
  if (args.json)
    out << JsonText(nlohmann::ordered_json{{"written", path}, {"peaks", s->peaks.size()}}, -1)
        << "\n";
  return 0;
}

int Match(const CliArgs& args, FileStation& files, std::ostream& out, std::ostream& err) {
  Station& station = files.station();
  SignatureMatch match;
  const std::string dir = args.Option("dir").value_or("");
  if (!MatchSignatures(station.channels(), 0, dir, station.host(), &match)) {
    err << "corvantile-cli signature: no peaks above one per cent of the total area in "
        << args.positional[1] << "\n";
    return 1;
  }
  // Only pointers are sorted, which leaves match.stored in its own order. They point into that
  // container, so it must not grow or shrink while ranked is in use.
  std::vector<const Signature*> ranked;
  for (const Signature& s : match.stored) ranked.push_back(&s);
  std::sort(ranked.begin(), ranked.end(),
            [](const Signature* a, const Signature* b) { return a->rank < b->rank; });
  const Channel& c = station.channels()[0];
  if (args.json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Signature* s : ranked)
      list.push_back({{"rank", s->rank},
                      {"name", s->name},
                      {"distance", s->distance},
                      {"peaks", s->peak_count}});
    // The channel's matching fields are read only here, after MatchSignatures has run on this
    // channel.
    out << JsonText(nlohmann::ordered_json{{"matching_signature", c.matching_signature.str()},
                                           {"matching_score", c.matching_score},
                                           {"signatures", list}},
                    -1)
        << "\n";
    return 0;
  }
  for (const Signature* s : ranked) {
    char line[64];
    // Rank and distance go into fixed-width columns: rank 1 at distance 0.25 is padded to 4 and 12
    // characters. The name is streamed separately, so its length is not bound by the 64-byte
    // buffer.
    std::snprintf(line, sizeof line, "%4d %12.6f  ", s->rank, s->distance);
    out << line << s->name << "\n";
  }
  return 0;
}

}  // namespace

int RunSignature(const CliArgs& args, std::ostream& out, std::ostream& err) {
  // The count is tested first, which makes both positional reads valid here and in Save and Match.
  if (args.positional.size() != 2 ||
      (args.positional[0] != "save" && args.positional[0] != "match"))
    throw UsageError{"expected save or match and a chromatogram file"};
  const bool save = args.positional[0] == "save";
  // An option of the other verb is refused rather than ignored, and before the chromatogram is
  // opened.
  if (save && args.Option("dir")) throw UsageError{"--dir belongs to signature match"};
  if (!save && args.Option("out")) throw UsageError{"--out belongs to signature save"};
  FileStation files(args, err);
  if (!files.Open("signature", args.Option("method"), 0, args.positional[1])) return 1;
  return save ? Save(args, files, out, err) : Match(args, files, out, err);
}

}  // namespace corv::cli
