/*
 * Prints the program's name and version, as a JSON object with --json and as one plain line
 * otherwise.
 */
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/Version.h"
#include "app/cli/CliCommand.h"
#include "app/cli/RecordJson.h"

namespace corv::cli {

int RunVersion(const CliArgs& args, std::ostream& out, std::ostream&) {
  if (args.json) {
    out << JsonText(nlohmann::json{{"name", "Corvantile"}, {"version", kVersion}}) << "\n";
  } else {
    out << "Corvantile " << kVersion << "\n";
  }
  return 0;
}

}  // namespace corv::cli
