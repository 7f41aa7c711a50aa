#pragma once
// Which file a path names. Two different texts can name one file ("./A.RES"
// and "A.RES", a symbolic link and its target, two hard links), and a path
// that does not exist yet names the file a write would create; comparing the
// texts misses all of these, comparing identities does not.

#include <cstdint>
#include <optional>
#include <string>

namespace corv {

// `path` with every symbolic link of its last component followed, as a write
// through it would: relative targets are taken from the link's folder. The
// path itself when it is not a link; nothing for a loop or a chain longer
// than the system allows (errno is ELOOP then).
std::optional<std::string> FollowLinks(const std::string& path);

// An existing file by device and inode; a path that does not exist yet by
// its links followed, its folder's device and inode and its name.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  std::string name;  // empty for an existing file
  bool operator==(const FileIdentity&) const = default;
};

// Nothing when the path cannot be looked at (its folder is missing or cannot
// be searched, a link loop).
std::optional<FileIdentity> IdentifyFile(const std::string& path);

// A text that is equal for two paths exactly when they name the same file,
// existing or to be created, for sets and maps of files. Paths that cannot
// be identified are taken by their texts made absolute.
std::string FileKey(const std::string& path);

// Whether `a` and `b` name the same file (their FileKeys are equal).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace corv
