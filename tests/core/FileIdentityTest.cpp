#include "core/FileIdentity.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempDir.h"

namespace corv {
namespace {

// Whether two names are one file is a question about the files: texts that
// differ can name one file, and a file to be written is named by its folder.
TEST(FileIdentityTest, SameFileComparesTheFilesNotTheTexts) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.File("a"));
  std::filesystem::create_directory(dir.File("b"));
  test::WriteFileBytes(dir.File("a/RUN.RES"), "x");
  test::WriteFileBytes(dir.File("b/RUN.RES"), "y");
  std::filesystem::create_symlink("a/RUN.RES", dir.File("link.res"));
  std::filesystem::create_hard_link(dir.File("a/RUN.RES"), dir.File("hard.res"));
  std::filesystem::create_symlink(dir.File("a"), dir.File("folder-link"));
  std::filesystem::create_symlink(dir.File("a/NEW.RES"), dir.File("dangling.res"));
  std::filesystem::create_symlink("loop", dir.File("loop"));
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {dir.File("a/RUN.RES"), dir.File("a/./RUN.RES"), true},
      {dir.File("a/RUN.RES"), dir.File("b/../a/RUN.RES"), true},
      {dir.File("a/RUN.RES"), dir.File("link.res"), true},
      {dir.File("a/RUN.RES"), dir.File("hard.res"), true},
      {dir.File("a/RUN.RES"), dir.File("folder-link/RUN.RES"), true},
      {dir.File("a/NEW.RES"), dir.File("folder-link/NEW.RES"), true},  // not there yet
      {dir.File("a/NEW.RES"), dir.File("dangling.res"), true},
      {dir.File("a/RUN.RES"), dir.File("b/RUN.RES"), false},
      {dir.File("a/NEW.RES"), dir.File("b/NEW.RES"), false},
      {dir.File("a/RUN.RES"), dir.File("a/run.res"), false},
      {dir.File("none/X.RES"), dir.File("none/./X.RES"), true},  // no folder: by the texts
      {dir.File("loop"), dir.File("./loop"), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(FileKey(c.a) == FileKey(c.b), c.same) << c.a << " / " << c.b;
  }
  EXPECT_EQ(FollowLinks(dir.File("link.res")), dir.File("a/RUN.RES"));
  EXPECT_EQ(FollowLinks(dir.File("a/RUN.RES")), dir.File("a/RUN.RES"));
  EXPECT_FALSE(FollowLinks(dir.File("loop")).has_value());
}

}  // namespace
}  // namespace corv
