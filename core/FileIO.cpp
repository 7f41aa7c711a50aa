#include "core/FileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "core/FileIdentity.h"

namespace corv {

namespace {

constexpr size_t kBufferSize = 1 << 16;

struct WriteFault {
  int64_t after_bytes = -1;
  int error = 0;
};
WriteFault g_fault;

// write() of the whole range, retrying short writes and EINTR.
bool WriteAll(int fd, const char* data, size_t size, int& error) {
  while (size > 0) {
    size_t chunk = size;
    if (g_fault.after_bytes >= 0) {
      if (g_fault.after_bytes == 0) {
        error = g_fault.error;
        return false;
      }
      chunk = std::min<size_t>(chunk, static_cast<size_t>(g_fault.after_bytes));
    }
    const ssize_t n = ::write(fd, data, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (g_fault.after_bytes >= 0) g_fault.after_bytes -= n;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool IsReadOnlyMode(mode_t mode) {
  // Root may write anything; the system's protection is the attribute itself.
  return S_ISREG(mode) && (mode & 0222) == 0;
}

int NotRegularError(mode_t mode) {
  return S_ISDIR(mode) ? EISDIR : kErrorNotRegularFile;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Opening without waiting: a FIFO would otherwise block the open until a
// peer came. The flag is cleared again once the file is known to be regular.
bool ClearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// fd's file must be a regular file; otherwise `error` says what it is.
bool IsRegularOpenFile(int fd, int& error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = errno;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = NotRegularError(st.st_mode);
    return false;
  }
  if (!ClearNonBlocking(fd)) {
    error = errno;
    return false;
  }
  return true;
}

// ------------------------------------------------------ temporary files

constexpr std::string_view kTempPrefix = ".corv-";
constexpr size_t kTempSuffixLength = 6;
// A temporary file whose writer has ended is left alone this long after its
// last change, in case that writer was on another machine sharing the folder.
constexpr int64_t kStaleAfterSeconds = 10;
// Names of earlier versions carry no process; only age tells them stale.
constexpr int64_t kUnnamedStaleAfterSeconds = 3600;

bool IsTempSuffix(std::string_view text) {
  return text.size() == kTempSuffixLength && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) != 0;
         });
}

// The writer's process of one of our temporary names: a pid, 0 for a name
// of an earlier version, nothing for any other name.
std::optional<pid_t> TempWriter(std::string_view name) {
  if (!name.starts_with(kTempPrefix)) return std::nullopt;
  name.remove_prefix(kTempPrefix.size());
  if (IsTempSuffix(name)) return pid_t{0};
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 9 ||
      !IsTempSuffix(name.substr(dash + 1)))
    return std::nullopt;
  pid_t pid = 0;
  for (char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  return pid > 0 ? std::optional<pid_t>(pid) : std::nullopt;
}

bool ProcessEnded(pid_t pid) {
  return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

bool IsStaleTemp(int dir_fd, const char* name, pid_t writer) {
  struct stat st {};
  if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
  const int64_t age = static_cast<int64_t>(std::time(nullptr)) - st.st_mtim.tv_sec;
  if (writer == 0) return age >= kUnnamedStaleAfterSeconds;
  return age >= kStaleAfterSeconds && ProcessEnded(writer);
}

void RemoveStaleTempFilesIn(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dir_fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<pid_t> writer = TempWriter(entry->d_name);
    if (writer && IsStaleTemp(dir_fd, entry->d_name, *writer)) ::unlinkat(dir_fd, entry->d_name, 0);
  }
  ::closedir(dir);
}

// Each folder is looked through once per process: what a killed writer
// left there is older than this process.
void RemoveStaleTempFiles(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> done;
  {
    const std::lock_guard lock(mutex);
    if (!done.insert(folder).second) return;
  }
  RemoveStaleTempFilesIn(folder);
}

std::string TempName(const std::string& folder) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random(std::random_device{}() ^
                                      std::hash<std::thread::id>{}(std::this_thread::get_id()));
  std::string name = folder + "/" + std::string(kTempPrefix) + std::to_string(::getpid()) + "-";
  for (size_t i = 0; i < kTempSuffixLength; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

// Creates a new temporary file in `folder`. The kernel applies the process's
// umask to `mode`; the umask itself is never changed, since other threads
// create files at the same time.
int CreateTempFile(const std::string& folder, mode_t mode, std::string& path, int& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = TempName(folder);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  error = errno;
  path.clear();
  return -1;
}

}  // namespace

std::string FileErrorText(int error) {
  if (error == kErrorNotRegularFile) return "Not a regular file";
  return std::strerror(error != 0 ? error : EIO);
}

void InjectWriteFault(int64_t after_bytes, int error) {
  g_fault.after_bytes = after_bytes;
  g_fault.error = error;
}

// ---------------------------------------------------------------- InputFile

InputFile::~InputFile() {
  Close();
}

bool InputFile::Open(const std::string& path, bool text_mode) {
  Close();
  error_ = 0;
  ended_ = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  if (!IsRegularOpenFile(fd, error_)) {
    ::close(fd);
    errno = error_ == kErrorNotRegularFile ? EINVAL : error_;
    return false;
  }
  fd_ = fd;
  text_mode_ = text_mode;
  buffer_.resize(kBufferSize);
  pos_ = len_ = 0;
  buffer_offset_ = 0;
  if (text_mode && Peek() == 0xEF && Fill() && len_ - pos_ >= 3 &&
      std::memcmp(&buffer_[pos_], "\xEF\xBB\xBF", 3) == 0)
    pos_ += 3;
  return true;
}

void InputFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Makes sure at least a few bytes are buffered after pos_ when the file has
// them; keeps the unread part.
bool InputFile::Fill() {
  if (fd_ < 0 || ended_) return false;
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, len_ - pos_);
    buffer_offset_ += static_cast<int64_t>(pos_);
    len_ -= pos_;
    pos_ = 0;
  }
  while (len_ < buffer_.size()) {
    const ssize_t n = ::read(fd_, buffer_.data() + len_, buffer_.size() - len_);
    if (n < 0) {
      if (errno == EINTR) continue;
      return len_ > 0;
    }
    if (n == 0) break;
    len_ += static_cast<size_t>(n);
    if (len_ >= 16) break;
  }
  return len_ > pos_;
}

int64_t InputFile::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return st.st_size;
}

int InputFile::Peek() {
  return PeekAt(0);
}

// The byte `ahead` bytes after the position (at most a few), or -1.
int InputFile::PeekAt(size_t ahead) {
  if (ended_) return -1;
  if (len_ - pos_ <= ahead) Fill();
  if (len_ - pos_ <= ahead) return -1;
  return static_cast<unsigned char>(buffer_[pos_ + ahead]);
}

bool InputFile::Seek(int64_t position) {
  if (fd_ < 0 || position < 0) return false;
  ended_ = false;
  if (position >= buffer_offset_ && position <= buffer_offset_ + static_cast<int64_t>(len_)) {
    pos_ = static_cast<size_t>(position - buffer_offset_);
    return true;
  }
  if (::lseek(fd_, position, SEEK_SET) < 0) return false;
  buffer_offset_ = position;
  pos_ = len_ = 0;
  return true;
}

namespace {

void Keep(std::string& line, const char* bytes, size_t size, size_t limit) {
  if (line.size() < limit) line.append(bytes, std::min(size, limit - line.size()));
}

// Where the line starting at `start` ends: its LF, in text mode also a CR;
// `size` when neither is there.
size_t LineEnd(const char* start, size_t size, bool text_mode) {
  const void* lf = std::memchr(start, '\n', size);
  const size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) : size;
  if (!text_mode) return end;
  const void* cr = std::memchr(start, '\r', end);
  return cr ? static_cast<size_t>(static_cast<const char*>(cr) - start) : end;
}

}  // namespace

// The CR just consumed ends the line: with the LF after it (CR LF), with a
// CR and an LF after it (CR CR LF, delivered as CR LF as it always was), or
// alone.
void InputFile::EndCarriageReturnLine(std::string& line, size_t limit) {
  if (PeekAt(0) == '\n') {
    ++pos_;
    Keep(line, "\n", 1, limit);
  } else if (PeekAt(0) == '\r' && PeekAt(1) == '\n') {
    pos_ += 2;
    Keep(line, "\r\n", 2, limit);
  } else {
    Keep(line, "\n", 1, limit);
  }
}

bool InputFile::ReadLine(std::string& line, size_t limit) {
  line.clear();
  if (ended_) return false;
  bool any = false;
  int64_t consumed = 0;
  for (;;) {
    if (pos_ >= len_ && !Fill()) return any;
    any = true;
    const char* start = buffer_.data() + pos_;
    const size_t avail = len_ - pos_;
    const size_t end = LineEnd(start, avail, text_mode_);
    if (end == avail) {
      Keep(line, start, avail, limit);
      pos_ += avail;
      consumed += static_cast<int64_t>(avail);
      if (consumed > kLineConsumeMax) {
        ended_ = true;
        line.clear();
        return false;
      }
      continue;
    }
    if (start[end] == '\n') {
      Keep(line, start, end + 1, limit);
      pos_ += end + 1;
    } else {
      Keep(line, start, end, limit);
      pos_ += end + 1;
      EndCarriageReturnLine(line, limit);
    }
    return true;
  }
}

size_t InputFile::Read(void* destination, size_t size) {
  if (ended_) return 0;
  auto* out = static_cast<char*>(destination);
  size_t done = 0;
  const size_t buffered = std::min(size, len_ - pos_);
  if (buffered > 0) {
    std::memcpy(out, buffer_.data() + pos_, buffered);
    pos_ += buffered;
    done = buffered;
  }
  if (done == size || fd_ < 0) return done;
  // The buffer is empty now: read large remainders straight into place.
  buffer_offset_ += static_cast<int64_t>(len_);
  pos_ = len_ = 0;
  while (done < size) {
    const ssize_t n = ::read(fd_, out + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
    buffer_offset_ += n;
  }
  return done;
}

// --------------------------------------------------------------- OutputFile

OutputFile::~OutputFile() {
  Abandon();
}

bool OutputFile::Open(const std::string& path, std::string_view mode) {
  const bool append = !mode.empty() && mode[0] == 'a';
  const bool text = mode.find('t') != std::string_view::npos;
  return Open(path, append ? Mode::Append : Mode::Replace, text);
}

bool OutputFile::Open(const std::string& path, Mode mode, bool text_mode) {
  Abandon();
  path_ = path;
  mode_ = mode;
  text_mode_ = text_mode;
  mark_empty_file_ = text_mode;
  created_ = false;
  failed_ = false;
  error_ = 0;
  bytes_written_ = 0;
  buffer_.clear();
  const std::optional<std::string> target = FollowLinks(path);
  if (!target) {
    error_ = ELOOP;
    return false;
  }
  target_ = *target;
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    error_ = NotRegularError(st.st_mode);
    return false;
  }
  if (exists && IsReadOnlyMode(st.st_mode)) {
    error_ = EACCES;
    return false;
  }
  return mode == Mode::Append ? OpenAppend() : OpenReplace(st.st_mode & 07777, exists);
}

bool OutputFile::OpenReplace(mode_t target_mode, bool target_exists) {
  const std::string folder = DirectoryOf(target_);
  RemoveStaleTempFiles(folder);
  // A replacement keeps the permissions of the file it replaces, set before
  // anything is written (a private file never holds data others may read).
  fd_ = CreateTempFile(folder, target_exists ? target_mode & 0666 : 0666, temp_path_, error_);
  if (fd_ < 0) return false;
  if (target_exists && ::fchmod(fd_, target_mode) != 0) {
    error_ = errno;
    Abandon();
    return false;
  }
  if (text_mode_) buffer_.append("\xEF\xBB\xBF");
  return true;
}

bool OutputFile::OpenAppend() {
  RemoveStaleTempFiles(DirectoryOf(target_));
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK;
  int fd = ::open(target_.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
  created_ = fd >= 0;
  if (fd < 0 && errno == EEXIST) fd = ::open(target_.c_str(), kFlags);
  if (fd < 0) {
    error_ = errno;
    created_ = false;
    return false;
  }
  fd_ = fd;
  if (!IsRegularOpenFile(fd_, error_)) {
    ::close(fd_);
    fd_ = -1;
    created_ = false;
    return false;
  }
  return true;
}

bool OutputFile::Flush() {
  if (buffer_.empty()) return !failed_;
  if (!failed_ && !WriteAll(fd_, buffer_.data(), buffer_.size(), error_)) failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  bytes_written_ += bytes.size();
  if (!text_mode_) {
    buffer_.append(bytes);
  } else {
    size_t start = 0;
    while (start < bytes.size()) {
      const size_t nl = bytes.find('\n', start);
      if (nl == std::string_view::npos) {
        buffer_.append(bytes.substr(start));
        break;
      }
      buffer_.append(bytes.substr(start, nl - start));
      buffer_.append("\r\n");
      start = nl + 1;
    }
  }
  // An append is written whole on Commit, so that a failure can be undone.
  if (mode_ == Mode::Replace && buffer_.size() >= kBufferSize) return Flush();
  return true;
}

bool OutputFile::WriteRaw(const void* data, size_t size) {
  if (fd_ < 0 || failed_) return false;
  bytes_written_ += size;
  if (mode_ == Mode::Replace && size >= kBufferSize) {
    if (!Flush()) return false;
    if (!WriteAll(fd_, static_cast<const char*>(data), size, error_)) failed_ = true;
    return !failed_;
  }
  buffer_.append(static_cast<const char*>(data), size);
  if (mode_ == Mode::Replace && buffer_.size() >= kBufferSize) return Flush();
  return true;
}

bool OutputFile::Commit() {
  if (fd_ < 0) return false;
  if (mode_ == Mode::Append) return CommitAppend();
  bool ok = Flush();
  if (ok && ::fsync(fd_) != 0) {
    error_ = errno;
    ok = false;
  }
  return CommitReplace(ok);
}

bool OutputFile::CommitReplace(bool ok) {
  if (::close(fd_) != 0 && ok) {
    error_ = errno;
    ok = false;
  }
  fd_ = -1;
  if (ok && ::rename(temp_path_.c_str(), target_.c_str()) != 0) {
    error_ = errno;
    ok = false;
  }
  if (!ok) ::unlink(temp_path_.c_str());
  temp_path_.clear();
  return ok;
}

// Other appenders of ours wait on the lock, so the size taken under it is
// what the file goes back to when the append fails.
bool OutputFile::CommitAppend() {
  while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
  struct stat st {};
  const bool sized = ::fstat(fd_, &st) == 0;
  bool ok = sized && !failed_;
  if (!sized) error_ = errno;
  if (ok && mark_empty_file_ && st.st_size == 0) ok = WriteAll(fd_, "\xEF\xBB\xBF", 3, error_);
  if (ok) ok = Flush();
  if (ok && ::fsync(fd_) != 0) {
    error_ = errno;
    ok = false;
  }
  if (!ok && sized) {
    if (created_ && st.st_size == 0) {
      ::unlink(target_.c_str());
    } else if (::ftruncate(fd_, st.st_size) == 0) {
      ::fsync(fd_);
    }
  }
  if (::close(fd_) != 0 && ok) {
    error_ = errno;
    ok = false;
  }
  fd_ = -1;
  created_ = false;
  buffer_.clear();
  return ok;
}

void OutputFile::Abandon() {
  if (fd_ >= 0) {
    struct stat st {};
    // An append that never committed leaves no file it created.
    if (created_ && ::fstat(fd_, &st) == 0 && st.st_size == 0) ::unlink(target_.c_str());
    ::close(fd_);
  }
  fd_ = -1;
  created_ = false;
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
  buffer_.clear();
}

bool SetReadOnly(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  return ::chmod(path.c_str(), st.st_mode & ~static_cast<mode_t>(0222)) == 0;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

LockFile::LockFile(const std::string& path, Mode mode) {
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  const int operation = mode == Mode::Wait ? LOCK_EX : LOCK_EX | LOCK_NB;
  int taken;
  while ((taken = ::flock(fd_, operation)) != 0 && errno == EINTR) {
  }
  if (taken == 0) return;
  taken_by_other_ = errno == EWOULDBLOCK;
  ::close(fd_);
  fd_ = -1;
}

LockFile::~LockFile() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace corv
