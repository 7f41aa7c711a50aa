/*
 * Runs the path helpers over tables of inputs and expected results. Both '/' and '\' count as
 * separators and drive letters are understood, so paths saved under another system still split and
 * join. Shortening and expanding program paths are tested as a pair: what one shortens the other
 * must restore, up to the kind of separator.
 */
#include "core/Paths.h"

#include <gtest/gtest.h>

namespace corv {
namespace {

TEST(PathsTest, SeparatorsAndFileNames) {
  struct Case {
    const char* path;
    const char* with_separator;
    const char* file_name;
  } cases[] = {
      {"", "", ""},
      {"/data/runs", "/data/runs/", "runs"},
      {"/data/runs/", "/data/runs/", ""},
      {"C:\\DATA\\RUN.CHR", "C:\\DATA\\RUN.CHR/", "RUN.CHR"},
      {"C:\\DATA\\", "C:\\DATA\\", ""},
      {"C:", "C:", ""},
      {"C:RUN.CHR", "C:RUN.CHR/", "RUN.CHR"},
      {"methods\\sub/a.con", "methods\\sub/a.con/", "a.con"},
      {"RUN.CHR", "RUN.CHR/", "RUN.CHR"},
  };
  // The separator that gets added is '/', even after a path written with '\'. A bare "C:" already
  // ends its folder part and stays as it is, and an empty path must not turn into the root.
  for (const Case& c : cases) {
    EXPECT_EQ(EnsureTrailingSeparator(c.path), c.with_separator) << c.path;
    EXPECT_EQ(FileNamePart(c.path), c.file_name) << c.path;
  }
}

TEST(PathsTest, FolderPart) {
  const std::pair<const char*, const char*> cases[] = {
      {"MELDRIX.INI", "."},
      {"inst/MELDRIX.INI", "inst"},
      {"/MELDRIX.INI", "/"},
      {"/a/b/MELDRIX.INI", "/a/b"},
      {"C:\\DATA\\RUN.CHR", "C:\\DATA"},
      {"/data/runs/", "/data/runs"},
  };
  // A name without a folder gives "." and the root keeps its slash, so the result is not empty in
  // either case.
  for (const auto& [path, folder] : cases) EXPECT_EQ(FolderPart(path), folder) << path;
}

TEST(PathsTest, JoinPath) {
  struct Case {
    const char* dir;
    const char* name;
    const char* default_dir;
    const char* joined;
  } cases[] = {
      {"/data", "run.chr", "", "/data/run.chr"},
      {"/data/", "run.chr", "", "/data/run.chr"},
      {"C:\\DATA\\", "RUN.CHR", "", "C:\\DATA\\RUN.CHR"},
      {"", "run.chr", "", "run.chr"},
      {"/data", "/abs/run.chr", "", "/abs/run.chr"},
      {"/data", "\\abs\\run.chr", "", "\\abs\\run.chr"},
      {"/data", "D:\\abs\\run.chr", "", "D:\\abs\\run.chr"},
      {"/data", "sub/run.chr", "", "/data/sub/run.chr"},
      // A folder set for the kind of file takes the file part only.
      {"/data", "C:\\OLD\\run.chr", "/cpt", "/cpt/run.chr"},
      {"", "sub/run.chr", "/cpt/", "/cpt/run.chr"},
  };
  // A name with a leading separator or a drive replaces the folder instead of being added to it. A
  // default folder overrides both.
  for (const Case& c : cases)
    EXPECT_EQ(JoinPath(c.dir, c.name, c.default_dir), c.joined) << c.dir << " + " << c.name;
}

TEST(PathsTest, ProgramDirectoryShortForm) {
  struct Case {
    const char* path;
    const char* program_dir;
    const char* shortened;
  } cases[] = {
      {"/opt/corv/methods/a.cpt", "/opt/corv", ".\\methods/a.cpt"},
      {"/opt/corv/a.cpt", "/opt/corv/", ".\\a.cpt"},
      {"\\opt\\corv\\sub\\a.cpt", "/opt/corv", ".\\sub/a.cpt"},
      {"/opt/corv2/a.cpt", "/opt/corv", "/opt/corv2/a.cpt"},  // a sibling, not under it
      {"/opt/CORV/a.cpt", "/opt/corv", "/opt/CORV/a.cpt"},    // another folder here
      {"/opt/corv", "/opt/corv", "/opt/corv"},
      {"/opt/corv/", "/opt/corv", "/opt/corv/"},
      {"/data/a.cpt", "/opt/corv", "/data/a.cpt"},
      {"/data/a.cpt", "", "/data/a.cpt"},
  };
  // The program folder must match in case and end at a separator, or "/opt/corv2" would pass as
  // part of "/opt/corv". The folder itself is not shortened.
  for (const Case& c : cases) {
    EXPECT_EQ(ShortenProgramPath(c.path, c.program_dir), c.shortened) << c.path;
    const bool shortened = std::string(c.shortened) != c.path;
    if (shortened) {  // and back, with '/' separators
      // The short form does not record the original separators, so "\opt\corv\sub\a.cpt" comes
      // back as "/opt/corv/sub/a.cpt".
      EXPECT_EQ(ExpandProgramPath(c.shortened, "/opt/corv"), ToNativePath(c.path)) << c.path;
    }
  }
  struct Expansion {
    const char* path;
    const char* program_dir;
    const char* expanded;
  } expansions[] = {
      {".\\a.cpt", "/opt/corv", "/opt/corv/a.cpt"},
      {"./sub/a.cpt", "/opt/corv/", "/opt/corv/sub/a.cpt"},
      {".\\sub\\a.cpt", "/opt/corv", "/opt/corv/sub/a.cpt"},  // written by earlier installations
      {"..\\a.cpt", "/opt/corv", "..\\a.cpt"},
      {".cpt", "/opt/corv", ".cpt"},
      {"a.cpt", "/opt/corv", "a.cpt"},
      {".\\a.cpt", "", ".\\a.cpt"},
  };
  // The mark is a dot followed by a separator; "..\a.cpt" and ".cpt" also start with a dot and
  // must pass unchanged.
  for (const Expansion& e : expansions)
    EXPECT_EQ(ExpandProgramPath(e.path, e.program_dir), e.expanded) << e.path;
}

TEST(PathsTest, NativePathAndExtension) {
  EXPECT_EQ(ToNativePath("C:\\Corvantile FTP"), "/Corvantile FTP");
  EXPECT_EQ(ToNativePath("c:/data/run.chr"), "/data/run.chr");
  EXPECT_EQ(ToNativePath("data\\run.chr"), "data/run.chr");
  EXPECT_EQ(ToNativePath("/data/run.chr"), "/data/run.chr");
  EXPECT_EQ(ToNativePath("1:x"), "1:x");

  struct Case {
    const char* path;
    const char* replaced;
  } cases[] = {
      {"/data/RUN.CHR", "/data/RUN.ASC"},
      {"RUN.chr", "RUN.ASC"},
      {"abc", "ASC"},
      {"/data/\xC3\xA9\xC3\xA9\xC3\xA9", "/data/ASC"},  // characters, not bytes
      {"/data/ab", "/data/ab.ASC"},                     // too short to replace
      {"", ".ASC"},
      {"/dir.xyz/a", "/dir.xyz/a.ASC"},  // never reaches into the folder
  };
  // The last three characters of the file name are swapped without looking for a dot: "RUN.CHR"
  // keeps "RUN." and "abc" goes entirely. A shorter name gets a dot and the extension appended.
  for (const Case& c : cases) EXPECT_EQ(ReplaceExtension3(c.path, "ASC"), c.replaced) << c.path;
}

}  // namespace
}  // namespace corv
