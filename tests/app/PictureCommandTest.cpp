/*
 * Checks the picture command by writing JPEGs from a stored run and reading their size back from
 * the file's own bytes, without an image library. It also covers the two ways of refusing: a
 * return of 1 and a usage error.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/cli/CliCommand.h"
#include "tests/app/GaussianRun.h"

namespace corv::cli {
int RunPicture(const CliArgs& args, std::ostream& out, std::ostream& err);

namespace {

// The width and height of a JPEG's first frame.
std::pair<int, int> JpegSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // A file that is absent or lacks the JPEG start marker gives 0 by 0, which matches no expected
  // size.
  if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      static_cast<unsigned char>(bytes[1]) != 0xD8)
    return {0, 0};
  for (size_t i = 2; i + 9 < bytes.size();) {
    // Plain char may be signed, and 0xFF would then compare as -1.
    const auto u = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    if (u(i) != 0xFF) return {0, 0};
    const int marker = u(i + 1);
    const size_t length = static_cast<size_t>(u(i + 2) << 8 | u(i + 3));
    // Baseline and progressive frames store height before width, high byte first: width bytes 02
    // 80 give 640.
    if (marker == 0xC0 || marker == 0xC2)
      return {u(i + 7) << 8 | u(i + 8), u(i + 5) << 8 | u(i + 6)};
    // The stored length counts its own two bytes but not the two of the marker.
    i += 2 + length;
  }
  return {0, 0};
}

// --width and --height give the picture's size (the plot area), not the
// size of the view around it.
TEST(PictureCommandTest, WritesThePlotAreaAsJpegOfTheAskedSize) {
  struct Case {
    const char* width;
    const char* height;
    int w, h;
  } cases[] = {{"640", "320", 640, 320},
               {"800", "400", 800, 400},
               {"200", "200", 200, 200},
               {nullptr, nullptr, 1000, 500}};
  for (const Case& c : cases) {
    // A new folder for each case keeps an earlier run.jpg from passing the check.
    test::TempDir dir;
    CliArgs args;
    args.positional = {test::WriteGaussianRun(dir), dir.File("run.jpg")};
    if (c.width != nullptr) args.options = {{"width", c.width}, {"height", c.height}};
    std::ostringstream out, err;
    ASSERT_EQ(RunPicture(args, out, err), 0) << err.str();
    EXPECT_EQ(JpegSize(dir.File("run.jpg")), std::make_pair(c.w, c.h)) << c.w << "x" << c.h;
  }
}

TEST(PictureCommandTest, RefusesMissingFilesAndOddSizes) {
  test::TempDir dir;
  CliArgs args;
  args.positional = {dir.File("none.CHR"), dir.File("x.jpg")};
  std::ostringstream out, err;
  EXPECT_EQ(RunPicture(args, out, err), 1);
  // The input is still missing here, so the width must be refused before that ends the command.
  args.options = {{"width", "12"}};
  EXPECT_THROW(RunPicture(args, out, err), UsageError);
}

}  // namespace
}  // namespace corv::cli
