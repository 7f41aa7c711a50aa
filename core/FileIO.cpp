#include "core/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // Root may write anything; the system's protection is the attribute itself.
  return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t DefaultFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void InjectWriteFault(int64_t after_bytes, int error) {
  g_fault.after_bytes = after_bytes;
  g_fault.error = error;
}

// ---------------------------------------------------------------- InputFile

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& path, bool text_mode) {
  Close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    Close();
    errno = EISDIR;
    return false;
  }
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
  if (fd_ < 0) return false;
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
  if (pos_ >= len_ && !Fill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

bool InputFile::Seek(int64_t position) {
  if (fd_ < 0 || position < 0) return false;
  if (position >= buffer_offset_ && position <= buffer_offset_ + static_cast<int64_t>(len_)) {
    pos_ = static_cast<size_t>(position - buffer_offset_);
    return true;
  }
  if (::lseek(fd_, position, SEEK_SET) < 0) return false;
  buffer_offset_ = position;
  pos_ = len_ = 0;
  return true;
}

bool InputFile::ReadLine(std::string& line, size_t limit) {
  line.clear();
  bool any = false;
  for (;;) {
    if (pos_ >= len_ && !Fill()) return any;
    any = true;
    const char* start = buffer_.data() + pos_;
    const size_t avail = len_ - pos_;
    const void* nl = std::memchr(start, '\n', avail);
    const size_t take = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) + 1 : avail;
    if (line.size() < limit) line.append(start, std::min(take, limit - line.size()));
    pos_ += take;
    if (nl) break;
  }
  if (text_mode_ && line.size() >= 2 && line[line.size() - 1] == '\n' &&
      line[line.size() - 2] == '\r') {
    line.erase(line.size() - 2, 1);
  }
  return true;
}

size_t InputFile::Read(void* destination, size_t size) {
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

OutputFile::~OutputFile() { Abandon(); }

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
  failed_ = false;
  error_ = 0;
  bytes_written_ = 0;
  buffer_.clear();
  if (IsReadOnlyFile(path)) {
    error_ = EACCES;
    return false;
  }
  bool empty = true;
  if (mode == Mode::Append) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0) empty = st.st_size == 0;
  } else {
    temp_path_ = DirectoryOf(path) + "/.corv-XXXXXX";
    fd_ = ::mkstemp(temp_path_.data());
    if (fd_ >= 0) {
      struct stat st {};
      const mode_t wanted = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : DefaultFileMode();
      ::fchmod(fd_, wanted);
    }
  }
  if (fd_ < 0) {
    error_ = errno;
    temp_path_.clear();
    return false;
  }
  if (text_mode && empty) buffer_.append("\xEF\xBB\xBF");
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
  if (buffer_.size() >= kBufferSize) return Flush();
  return true;
}

bool OutputFile::WriteRaw(const void* data, size_t size) {
  if (fd_ < 0 || failed_) return false;
  bytes_written_ += size;
  if (size >= kBufferSize) {
    if (!Flush()) return false;
    if (!WriteAll(fd_, static_cast<const char*>(data), size, error_)) failed_ = true;
    return !failed_;
  }
  buffer_.append(static_cast<const char*>(data), size);
  if (buffer_.size() >= kBufferSize) return Flush();
  return true;
}

bool OutputFile::Commit() {
  if (fd_ < 0) return false;
  bool ok = Flush();
  if (ok && ::fsync(fd_) != 0) {
    error_ = errno;
    ok = false;
  }
  if (::close(fd_) != 0 && ok) {
    error_ = errno;
    ok = false;
  }
  fd_ = -1;
  if (mode_ == Mode::Replace) {
    if (ok && ::rename(temp_path_.c_str(), path_.c_str()) != 0) {
      error_ = errno;
      ok = false;
    }
    if (!ok) ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
  return ok;
}

void OutputFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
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

}  // namespace corv
