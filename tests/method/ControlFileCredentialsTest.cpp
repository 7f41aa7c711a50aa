/*
 * Checks the file-backed credential store in a fresh temporary directory: secrets are stored under
 * a pair of key and server, then the lines on disk, the permission bits and a second store opened
 * on the same path are compared. Further tests cover unusable files and paths, the default
 * location taken from the environment, and the masking and escaping helpers.
 */
#include "method/CredentialStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace corv {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Masks off the file type bits so that the result compares directly with an octal mode such as
// 0600.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST(ControlFileCredentialsTest, FileIsPrivateAndKeyedBySettingAndServer) {
  TempDir dir;
  const std::string path = dir.File("config/corvantile/credentials");
  FileCredentialStore store(path);
  EXPECT_EQ(store.Find("EMAIL PASSWORD", "mail"), std::nullopt);
  // The first secret holds a tab, a percent sign and a newline. Tab and newline separate fields
  // and lines, so they are written as %09 and %0A, and the escape character itself as %25.
  ASSERT_TRUE(store.Store({{"EMAIL PASSWORD", "mail", "p\tw%\n1"},
                           {"CHANNEL 1 POSTRUN FTP PASSWORD", "ftp", "two"},
                           {"EMAIL PASSWORD", "other", "three"}}));
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(ModeOf(dir.File("config/corvantile")), 0700u);
  EXPECT_EQ(ReadFileBytes(path),
            "EMAIL PASSWORD\tmail\tp%09w%25%0A1\n"
            "CHANNEL 1 POSTRUN FTP PASSWORD\tftp\ttwo\n"
            "EMAIL PASSWORD\tother\tthree\n");

  FileCredentialStore reopened(path);
  EXPECT_EQ(reopened.Find("EMAIL PASSWORD", "mail"), "p\tw%\n1");
  EXPECT_EQ(reopened.Find("EMAIL PASSWORD", "other"), "three");
  EXPECT_EQ(reopened.Find("EMAIL PASSWORD", "ftp"), std::nullopt);
  // One call replaces one entry and removes another under the same key; the server tells them
  // apart.
  ASSERT_TRUE(reopened.Store({{"EMAIL PASSWORD", "mail", "new"}, {"EMAIL PASSWORD", "other", ""}}));
  EXPECT_EQ(reopened.Find("EMAIL PASSWORD", "mail"), "new");
  EXPECT_EQ(reopened.Find("EMAIL PASSWORD", "other"), std::nullopt);  // an empty secret removes
}

TEST(ControlFileCredentialsTest, AStoreOpenToOthersIsClosedAndBadLinesSkipped) {
  TempDir dir;
  const std::string path = dir.File("credentials");
  // Only the last line has exactly three fields. The carriage return before its newline is not
  // part of the secret.
  WriteFileBytes(path, "# comment\nno tabs here\nA\tB\tC\textra\nKEY\tserver\tsecret\r\n");
  ::chmod(path.c_str(), 0644);
  FileCredentialStore store(path);
  EXPECT_EQ(store.Find("KEY", "server"), "secret");
  EXPECT_EQ(store.Find("A", "B"), std::nullopt);
  EXPECT_EQ(ModeOf(path), 0600u);
}

TEST(ControlFileCredentialsTest, FailuresLeaveTheStoreAsItWas) {
  TempDir dir;
  // A regular file stands where a directory is needed, so the path below it cannot be created and
  // Store has to fail.
  WriteFileBytes(dir.File("blocker"), "a file where the directory should be");
  FileCredentialStore store(dir.File("blocker/corvantile/credentials"));
  EXPECT_FALSE(store.Store({{"K", "S", "secret"}}));
  EXPECT_NE(store.error(), 0);
  EXPECT_EQ(store.location(), dir.File("blocker/corvantile/credentials"));
  EXPECT_EQ(store.Find("K", "S"), std::nullopt);
  EXPECT_FALSE(FileCredentialStore("").Store({{"K", "S", "x"}}));
}

TEST(ControlFileCredentialsTest, DefaultPathFollowsTheConfigurationDirectory) {
  // The environment belongs to the whole process, so both variables are put back at the end. Their
  // values are copied first because setenv may invalidate the pointers getenv returned.
  const char* old_config = std::getenv("XDG_CONFIG_HOME");
  const char* old_home = std::getenv("HOME");
  const std::string saved = old_config != nullptr ? old_config : "";
  const std::string saved_home = old_home != nullptr ? old_home : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(FileCredentialStore::DefaultPath(), "/tmp/cfg/corvantile/credentials");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  ::setenv("HOME", "/home/lab", 1);
  EXPECT_EQ(FileCredentialStore::DefaultPath(), "/home/lab/.config/corvantile/credentials");
  if (old_config != nullptr) {
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
  if (old_home != nullptr) {
    ::setenv("HOME", saved_home.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

TEST(ControlFileCredentialsTest, MaskAndEscapes) {
  EXPECT_EQ(MaskedPassword(""), "");
  EXPECT_EQ(MaskedPassword("x"), "********");
  EXPECT_EQ(UnescapeCredentialField(EscapeCredentialField("a%b\x01\x7F\r")), "a%b\x01\x7F\r");
  EXPECT_EQ(UnescapeCredentialField("%zz%4"), "%zz%4");  // not an escape: kept
}

}  // namespace
}  // namespace corv
