// Arbitrary bytes as a permissions file. Every user read has a name of 1 to
// 99 characters and a password field without a comma, and a denied list
// without blanks of at most 1023 characters; each user's line written back
// reads back as the same user; and a check against any key ends.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/FileIO.h"
#include "core/Text.h"
#include "delivery/PasswordHash.h"
#include "delivery/PermissionsFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/HeadlessHost.h"

namespace {

void CheckUser(const corv::PermittedUser& u) {
  using corv::fuzz::Check;
  Check(!u.name.empty() && corv::Utf16Length(u.name) <= corv::kUserNameMax);
  Check(u.name.find(',') == std::string::npos);
  Check(!u.password.empty() && u.password.find(',') == std::string::npos);
  Check(corv::Utf16Length(u.denied) <= corv::kDeniedListMax);
  Check(u.denied.find_first_of(" \t\r\n\v\f") == std::string::npos);
  const std::string line = u.name + "," + u.password + "," + u.denied;
  const std::optional<corv::PermittedUser> again = corv::ParseUserLine(line);
  Check(again.has_value());
  Check(again->name == u.name && again->password == u.password && again->denied == u.denied);
  // A hash is only worked out for fields in the form, with a bounded count.
  if (corv::IsPasswordHash(u.password) && u.password.find("$1$") != std::string::npos)
    (void)corv::PasswordMatches(u.password, "x");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!corv::fuzz::StoreInput(data, size)) return 0;
  corv::HeadlessHost host;
  corv::InputFile file;
  if (!file.Open(corv::fuzz::InputPath(), true)) return 0;
  const corv::PermissionsFile read = corv::ReadOpenPermissionsFile(file, "input", host);
  if (read.status != corv::PermissionsStatus::kRead) corv::fuzz::Check(read.users.empty());
  for (const corv::PermittedUser& u : read.users) CheckUser(u);
  return 0;
}
