/*
 * Decides at start-up whether logins apply and who is working, and answers from that which dialogs
 * are open. Login loads the permissions file into users_ and keeps the user it finds as an index
 * in current_; the queries read only these two and in_force_. The index means something only for
 * the list it was found in, so free_users drops both together.
 */
#include "delivery/UserLogins.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "core/Messages.h"
#include "core/Text.h"
#include "delivery/PasswordHash.h"
#include "delivery/PermissionTexts.h"
#include "method/SettingsFile.h"
#include "method/SettingsKeys.h"
#include "platform/Host.h"

namespace corv {

namespace {

// The notice of a permissions file the program will not use; the program
// then ends as for a failed login.
void ReportFileProblem(Host& host, const PermissionsFile& file, const std::string& path) {
  const int text = file.status == PermissionsStatus::kUnsafe ? perm_text::kUnsafeFile
                                                             : perm_text::kUnreadableFile;
  host.Warn(Message(text, {path, file.problem}));
}

// Used for names and passwords alike; the limit counts UTF-16 units, not bytes.
std::string CutName(std::string_view text) {
  return std::string(CutToUtf16Units(text, kUserNameMax));
}

}  // namespace

bool UserLogins::Login(const LoginInputs& inputs, Host& host) {
  perm_text::RegisterPermissionTexts();
  // A repeated Login starts without a user; the search below stops at once if current_ is already
  // set.
  free_users();
  in_force_ = false;
  const std::string path = PermissionsFilePath(inputs.settings_path, inputs.settings);
  PermissionsFile file = ReadPermissionsFile(path, host);
  if (file.status == PermissionsStatus::kMissing) {
    // Once logins have been in force their file going is an error, never
    // an installation without logins.
    if (inputs.settings == nullptr || !PermissionsFileRequired(*inputs.settings)) return true;
    // Recast as unreadable, so that the check below reports it and ends the login.
    file.status = PermissionsStatus::kUnreadable;
    file.problem = LookupString(perm_text::kFileGone);
  }
  // Set before the file is judged: after a refused file dialog_allowed finds no current user and
  // closes every dialog.
  in_force_ = true;
  if (file.status == PermissionsStatus::kUnsafe || file.status == PermissionsStatus::kUnreadable) {
    ReportFileProblem(host, file, path);
    return false;
  }
  users_ = std::move(file.users);
  // Remembered for the next start (the settings file is the installation's;
  // a copy of it read here writes to the same file).
  if (inputs.settings != nullptr &&
      inputs.settings->Read(settings::kAuthorizationLoginsInForce) != 1)
    SettingsFile(inputs.settings->path()).Write(settings::kAuthorizationLoginsInForce, "1");
  const bool use_process_user = inputs.always_process_user ||
                                (inputs.settings != nullptr &&
                                 inputs.settings->Read(settings::kAuthorizationUseWindows) == 1);

  // Stays empty when there is no way to ask, just as for a cancelled dialog.
  LoginEntry entry;
  if (use_process_user)
    entry.user_name = CutName(inputs.process_user);
  else if (inputs.ask)
    entry = inputs.ask();
  entry.user_name = CutName(entry.user_name);
  entry.password = CutName(entry.password);

  // Names compare without regard to case, and the first match in the list wins.
  for (size_t i = 0; i < users_.size() && !current_; ++i)
    if (EqualsNoCase(users_[i].name, entry.user_name)) current_ = i;
  if (!current_) {
    host.Warn(LookupString(perm_text::kUnrecognizedUser));
    return false;
  }
  // The process's user is matched by name alone; no password is asked for.
  if (use_process_user) return true;
  if (PasswordMatches(users_[*current_].password, entry.password)) return true;
  host.Warn(LookupString(perm_text::kIncorrectPassword));
  return false;
}

std::string UserLogins::current_user_name() const {
  return current_ ? users_[*current_].name : std::string();
}

bool UserLogins::dialog_allowed(std::string_view key) const {
  if (!in_force_) return true;
  if (!current_) return false;
  return users_[*current_].denied.find(key) == std::string::npos;
}

void UserLogins::free_users() {
  users_.clear();
  current_.reset();
}

std::string ProcessLoginName() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system sets no limit, and 16384 bytes are used then.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr)
    return {};
  // pw_name points into buffer, so the name is copied out before the buffer goes.
  return CutName(found->pw_name);
}

}  // namespace corv
