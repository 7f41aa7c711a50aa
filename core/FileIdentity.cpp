/*
 * Turns a path into an identity that can be compared. FollowLinks resolves links in the last
 * component, IdentifyFile asks the system for device and inode, FileKey writes the result as text,
 * and SameFile compares two such texts. Nothing is cached, so a key describes the moment it was
 * taken.
 */
#include "core/FileIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace corv {

namespace {

// The most links followed in a row, as the system's own limit.
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// readlink cuts a long target without reporting an error, so a completely filled buffer counts as
// possibly cut: a 256-byte target is read again with 512.
std::optional<std::string> ReadLink(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

std::string AbsoluteText(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

}  // namespace

std::optional<std::string> FollowLinks(const std::string& path) {
  std::string current = path;
  // A chain of exactly 40 links still succeeds, since the 41st round only finds that the last name
  // is no link.
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st {};
    // A name that does not exist ends the chain too, so a dangling link yields the file a write
    // would create.
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    const std::optional<std::string> target = ReadLink(current);
    if (!target) return current;
    if (!target->empty() && target->front() == '/') {
      current = *target;
    } else if (current.find('/') == std::string::npos) {
      current = *target;
    } else {
      current = FolderOf(current) + "/" + *target;
    }
  }
  errno = ELOOP;
  return std::nullopt;
}

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  const std::optional<std::string> target = FollowLinks(path);
  if (!target) return std::nullopt;
  struct stat st {};
  if (::stat(target->c_str(), &st) == 0)
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), {}};
  if (errno != ENOENT) return std::nullopt;
  if (::stat(FolderOf(*target).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                      NameOf(*target)};
}

// A missing new.txt in a folder with device 8 and inode 42 gives "file:8:42/new.txt"; once
// created, the file has a key with its own inode and no name.
std::string FileKey(const std::string& path) {
  const std::optional<FileIdentity> id = IdentifyFile(path);
  if (!id) return "path:" + AbsoluteText(path);
  return "file:" + std::to_string(id->device) + ":" + std::to_string(id->inode) + "/" + id->name;
}

bool SameFile(const std::string& a, const std::string& b) {
  return FileKey(a) == FileKey(b);
}

}  // namespace corv
