#pragma once
// The permissions file "Corvantile.Permissions" beside the settings file: a
// tagged block of kind "PERMISSIONS", then one line per user,
//   name,password,denied
// the name and the password each up to the next comma (the name at most 99
// characters), the denied list the rest up to its first blank. The denied
// list names the dialog keys the user may not open, in any arrangement:
// each key is looked for in it as a substring, with regard to case.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corv {

class Host;
class InputFile;
class SettingsFile;

inline constexpr std::string_view kPermissionsFileName = "Corvantile.Permissions";
inline constexpr std::string_view kPermissionsFileType = "PERMISSIONS";
inline constexpr size_t kUserNameMax = 99;      // UTF-16 units
inline constexpr size_t kDeniedListMax = 1023;  // UTF-16 units
// UTF-16 units. Room for a name, a password hash and a whole denied list; a
// longer line makes the file unreadable rather than losing its end.
inline constexpr size_t kUserLineMax = 2048;

struct PermittedUser {
  std::string name;
  // A password hash (PasswordHash.h) or, in older files, the password itself.
  std::string password;
  std::string denied;
};

// One user line, its line ending already removed. Nullopt when the line
// ends the list: empty, beginning with a control character, or with fewer
// than a name and a password field. The password field and the denied list
// are kept whole (ReadUserLines refuses a denied list over its limit).
std::optional<PermittedUser> ParseUserLine(std::string_view line);

// The user lines from the file's current position to the end of the list,
// in file order. A line longer than kUserLineMax, or whose denied list is
// longer than kDeniedListMax, is never cut: nullopt, with `problem` saying
// which line.
std::optional<std::vector<PermittedUser>> ReadUserLines(InputFile& file, std::string& problem);

enum class PermissionsStatus {
  kMissing,     // no file (not even a link): logins are not in force
  kUnreadable,  // there but could not be opened or read
  kUnsafe,      // others could change it (see PermissionsFileRisk)
  kWrongType,   // not of kind "PERMISSIONS": no user can be recognised
  kRead,
};

struct PermissionsFile {
  PermissionsStatus status = PermissionsStatus::kMissing;
  std::vector<PermittedUser> users;
  // For kUnreadable and kUnsafe: the reason, shown to the user.
  std::string problem;
};

// Why a file with this owner and mode could be changed by someone other
// than the user running the program (`running_uid`) or root, or nullopt
// when it could not: writable by its group or by everyone, or owned by
// another ordinary user. A user who could rewrite the file could grant
// themselves any dialog.
std::optional<std::string> PermissionsFileRisk(unsigned owner_uid, unsigned mode,
                                               unsigned running_uid);

// Reads the permissions file at `path`. The wrong-type notice (message 14)
// is shown through `host` by the tagged-block reader; the other problems are
// returned for the caller to show.
PermissionsFile ReadPermissionsFile(const std::string& path, Host& host);

// The tagged block and the user lines of a file already opened in text
// mode and found safe; `name` is the file name its notices show.
PermissionsFile ReadOpenPermissionsFile(InputFile& file, const std::string& name, Host& host);

// The permissions file of the installation whose settings file is
// `settings_path`: the one its [Authorization] PermissionsFile names, else
// the one beside it.
std::string PermissionsFilePath(const std::string& settings_path,
                                const SettingsFile* settings = nullptr);

// Whether the installation's settings say a permissions file must be there:
// one is named, or logins have been in force before.
bool PermissionsFileRequired(const SettingsFile& settings);

}  // namespace corv
