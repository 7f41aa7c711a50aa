/*
 * Checks which path is chosen for the settings file and how the desktop folder behind it is found.
 * The fixture points HOME and XDG_CONFIG_HOME into a temporary folder, so the real user's desktop
 * plays no part. Each test then creates or removes folders there, and the resolver reads the
 * environment and the disk as they stand at the call. The last test stands apart and looks at the
 * folder of the running binary.
 */
#include "method/SettingsLocation.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include "core/FileIO.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied because setenv may invalidate the pointer getenv returned. An empty
    // optional means the variable was unset, which the destructor restores with unsetenv.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class SettingsLocationTest : public ::testing::Test {
 protected:
  std::string MakeDir(const std::string& relative) {
    // The mkdir result is ignored, so UserDirs can ask for "config" repeatedly within one test.
    // The parent folder must already exist.
    const std::string path = home_.File(relative);
    ::mkdir(path.c_str(), 0755);
    return path;
  }
  void UserDirs(const std::string& text) {
    MakeDir("config");
    test::WriteFileBytes(home_.File("config/user-dirs.dirs"), text);
  }

  test::TempDir home_;
  // home_ must be declared before both variables, which take their values from it. Destruction
  // runs in reverse, so the environment is restored before the folder goes.
  ScopedEnv home_env_{"HOME", home_.path()};
  ScopedEnv config_env_{"XDG_CONFIG_HOME", home_.File("config")};
  const std::string program_dir_ = "/opt/corvantile";
};

TEST_F(SettingsLocationTest, DesktopSwitchInCapitalsPicksTheDesktop) {
  const std::string desktop = MakeDir("Desktop");
  EXPECT_EQ(ResolveSettingsPath({"/DESKTOPINI"}, program_dir_), desktop + "/MELDRIX.INI");
  EXPECT_EQ(ResolveSettingsPath({"run.con", "/DeskTopIni"}, program_dir_),
            desktop + "/MELDRIX.INI");
}

TEST_F(SettingsLocationTest, WithoutSwitchOrDesktopTheProgramDirectory) {
  MakeDir("Desktop");
  EXPECT_EQ(ResolveSettingsPath({}, program_dir_), "/opt/corvantile/MELDRIX.INI");
  // Two rules in one call: "/desktopini2" is not accepted as the switch, and a program directory
  // that ends in a slash gets no second one.
  EXPECT_EQ(ResolveSettingsPath({"DEFAULT.CON", "/desktopini2"}, "/opt/corvantile/"),
            "/opt/corvantile/MELDRIX.INI");
  ::rmdir(home_.File("Desktop").c_str());
  EXPECT_EQ(DesktopDirectory(), "");
  EXPECT_EQ(ResolveSettingsPath({"/desktopini"}, program_dir_), "/opt/corvantile/MELDRIX.INI");
}

TEST_F(SettingsLocationTest, UserDirsNameTheDesktop) {
  MakeDir("Desktop");
  const std::string bureau = MakeDir("Mon \"Bureau\"");
  // After C++ unescaping, the desktop line still has backslashes before the inner quotes. The
  // parser must remove them, expand $HOME and drop the trailing slash.
  UserDirs(
      "# written by xdg-user-dirs-update\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
      "XDG_DESKTOP_DIR=\"$HOME/Mon \\\"Bureau\\\"/\"\n");
  EXPECT_EQ(DesktopDirectory(), bureau);

  const std::string absolute = MakeDir("elsewhere");
  UserDirs("XDG_DESKTOP_DIR=\"" + absolute + "\"\nXDG_DESKTOP_DIR=\"relative/path\"\n");
  EXPECT_EQ(DesktopDirectory(), absolute) << "an invalid later line is skipped";

  // The fallback works only because the Desktop folder made at the start of this test still
  // exists.
  UserDirs("XDG_DESKTOP_DIR=\"$HOME/not-there\"\n");
  EXPECT_EQ(DesktopDirectory(), home_.File("Desktop")) << "a missing folder falls back";
}

TEST(ExecutableDirectoryTest, HoldsTheRunningProgram) {
  const std::string dir = ExecutableDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), '/');
  // Ties this test to a binary named method_tests.
  EXPECT_TRUE(FileExists(dir + "/method_tests"));
}

}  // namespace
}  // namespace corv
