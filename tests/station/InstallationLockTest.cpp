// The installation lock between real processes: a second runner is refused
// and told which process runs, a deleted lock file does not let a second
// runner in, and no other user can take or plant the lock.

#include "station/InstallationLock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace corv {
namespace {

using test::TempDir;

// A user id nobody on the machine logs in as.
constexpr uid_t kOtherUser = 65534;

// Another program holding the installation's lock, driven by one-byte
// commands over a pipe: 'k' runs its periodic check, 'q' ends it. Each
// answer is 'y' or 'n'.
class Holder {
 public:
  explicit Holder(const std::string& folder) {
    if (::pipe(to_) != 0 || ::pipe(from_) != 0) return;
    pid_ = ::fork();
    if (pid_ != 0) {
      ::close(to_[0]);
      ::close(from_[1]);
      return;
    }
    ::close(to_[1]);
    ::close(from_[0]);
    InstallationLock lock;
    std::string why;
    Answer(lock.Acquire(folder, why));
    char command = 0;
    while (::read(to_[0], &command, 1) == 1 && command != 'q')
      if (command == 'k') Answer(lock.Keep(why));
    ::_exit(0);
  }
  ~Holder() {
    if (pid_ <= 0) return;
    Ask('q');
    ::close(to_[1]);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }
  // The answer to the command ('\0' just reads the answer of the start).
  char Ask(char command) {
    if (command != 0 && ::write(to_[1], &command, 1) != 1) return 0;
    if (command == 'q') return 0;
    char answer = 0;
    return ::read(from_[0], &answer, 1) == 1 ? answer : 0;
  }

 private:
  void Answer(bool yes) {
    const char c = yes ? 'y' : 'n';
    [[maybe_unused]] const ssize_t n = ::write(from_[1], &c, 1);
  }
  int to_[2] = {-1, -1};
  int from_[2] = {-1, -1};
  pid_t pid_ = -1;
};

TEST(InstallationLockTest, SecondProcessIsRefusedAndToldTheHolder) {
  TempDir dir;
  Holder holder(dir.path());
  ASSERT_EQ(holder.Ask(0), 'y');
  InstallationLock second;
  std::string why;
  EXPECT_FALSE(second.Acquire(dir.path(), why));
  EXPECT_NE(why.find("in use by process " + std::to_string(holder.pid())), std::string::npos)
      << why;
  // Only its owner can open the file.
  struct stat st {};
  ASSERT_EQ(::stat(dir.File(InstallationLock::kFileName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(InstallationLockTest, DeletedLockFileDoesNotLetASecondProgramIn) {
  const std::string name = InstallationLock::kFileName;
  {
    // Deleted under its holder: the holder's check takes it again, and a
    // program started after that is refused.
    TempDir dir;
    Holder holder(dir.path());
    ASSERT_EQ(holder.Ask(0), 'y');
    ASSERT_TRUE(std::filesystem::remove(dir.File(name)));
    EXPECT_EQ(holder.Ask('k'), 'y');
    InstallationLock second;
    std::string why;
    EXPECT_FALSE(second.Acquire(dir.path(), why));
    EXPECT_NE(why.find("by process " + std::to_string(holder.pid())), std::string::npos) << why;
  }
  {
    // A program that came in before the check: the holder notices.
    TempDir dir;
    Holder holder(dir.path());
    ASSERT_EQ(holder.Ask(0), 'y');
    ASSERT_TRUE(std::filesystem::remove(dir.File(name)));
    InstallationLock second;
    std::string why;
    ASSERT_TRUE(second.Acquire(dir.path(), why)) << why;
    EXPECT_EQ(holder.Ask('k'), 'n');
  }
  {
    // Released, the file goes; the next runner makes a new one.
    TempDir dir;
    InstallationLock lock;
    std::string why;
    ASSERT_TRUE(lock.Acquire(dir.path(), why)) << why;
    lock.Release();
    EXPECT_FALSE(std::filesystem::exists(dir.File(name)));
    EXPECT_TRUE(lock.Acquire(dir.path(), why)) << why;
  }
}

// The tests run as root, so another user is a process that gives up root
// and a file chowned to another uid.
TEST(InstallationLockTest, AnotherUserCanNeitherHoldNorPlantTheLock) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root to act as another user";
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);  // the folder is readable to everybody
  const std::string path = dir.File(InstallationLock::kFileName);
  // A lock file an earlier version left readable to others is made private.
  test::WriteFileBytes(path, "1\n");
  ::chmod(path.c_str(), 0644);
  InstallationLock lock;
  std::string why;
  ASSERT_TRUE(lock.Acquire(dir.path(), why)) << why;

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(2);
    // Able to open it, the other user could hold it once we let go.
    ::_exit(::open(path.c_str(), O_RDONLY) >= 0 ? 1 : 0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user opened the lock file";
  lock.Release();

  struct Case {
    const char* name;
    void (*plant)(const std::string& path);
    const char* why;
  };
  const Case cases[] = {
      {"a file of another user",
       [](const std::string& p) {
         test::WriteFileBytes(p, "");
         [[maybe_unused]] const int r = ::chown(p.c_str(), kOtherUser, kOtherUser);
       },
       "is not a file of this user (its owner is user 65534)"},
      {"a link", [](const std::string& p) { ::symlink("/tmp/elsewhere", p.c_str()); },
       "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path);
    c.plant(path);
    InstallationLock planted;
    EXPECT_FALSE(planted.Acquire(dir.path(), why)) << c.name;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
}

}  // namespace
}  // namespace corv
