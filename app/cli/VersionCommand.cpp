#include <nlohmann/json.hpp>
#include <ostream>

#include "app/cli/CliCommand.h"
#include "app/Version.h"

namespace corv::cli {

int RunVersion(const CliArgs& args, std::ostream& out, std::ostream&) {
  if (args.json) {
    out << nlohmann::json{{"name", "Corvantile"}, {"version", kVersion}}.dump(2) << "\n";
  } else {
    out << "Corvantile " << kVersion << "\n";
  }
  return 0;
}

}  // namespace corv::cli
