/*
 * Saves a whole working state in one call and checks which files appear, where they go and what is
 * reported. SaveAll gets its channels, method and host through two contexts, which must refer to
 * the same objects. Saving component files and pausing are passed in as functions, so the tests
 * can record both without real files or waiting. A failed file makes the result false but does not
 * stop the files after it.
 */
#include "method/SaveAll.h"

#include <gtest/gtest.h>

#include "core/FileIO.h"
#include "method/SettingsFile.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

TEST(SaveAllTest, WritesEveryFileWithThePauseBetween) {
  test::TempDir dir;
  ChannelTable channels;
  HeadlessHost host;
  ChromatogramContext chroms{channels, host, {}, {}};
  ControlFile method;
  test::WriteFileBytes(dir.File("MELDRIX.INI"), "[File]\nSaveAllDelay=5\n");
  SettingsFile settings(dir.File("MELDRIX.INI"));
  ControlFileContext method_ctx{channels, method, host, &settings};
  // Names without a folder, such as E2.EVT and M.CON, are placed here.
  method.overall.data_file_path = dir.path();
  method.current_control_file = "M.CON";

  Channel& c = channels[1];
  // The chromatogram is written from this buffer; a channel that has none gets no file even when
  // it is named.
  ASSERT_TRUE(channels.AllocateSampleBuffer(c, 3, host));
  c.sample_count = 3;
  c.data_file = dir.File("RUN2.CHR");
  c.event_file = "E2.EVT";
  c.component_file = "C2.CPT";
  channels[2].data_file = "EMPTY.CHR";  // no buffer: not saved

  std::vector<std::string> components;
  std::vector<int> pauses;
  SaveAllContext ctx{chroms, method_ctx,
                     [&](const Channel&, const std::string& path) {
                       components.push_back(path);
                       return true;
                     },
                     [&](int ms) { pauses.push_back(ms); }};
  EXPECT_TRUE(SaveAll(ctx));
  EXPECT_TRUE(FileExists(dir.File("RUN2.CHR")));
  EXPECT_TRUE(FileExists(dir.File("E2.EVT")));
  EXPECT_TRUE(FileExists(dir.File("M.CON")));
  EXPECT_FALSE(FileExists(dir.File("EMPTY.CHR")));
  EXPECT_EQ(components, std::vector<std::string>{dir.File("C2.CPT")});
  // One pause for each of the four files: chromatogram, events, components and method. The 5 is
  // the SaveAllDelay from the settings file.
  EXPECT_EQ(pauses, (std::vector<int>{5, 5, 5, 5}));
  const auto traces = host.CallsOf(HostCallKind::Trace);
  EXPECT_EQ(traces.front().text, "Starting Save_all()");
  EXPECT_EQ(traces.back().text, "Save_all() completed");

  // Into a chosen folder, every file under its own name.
  test::TempDir other;
  // The same context is used again. data_file holds a full path into the first folder, so its
  // folder part has to be dropped for the copy to land here.
  EXPECT_TRUE(SaveAllToFolder(ctx, other.path()));
  EXPECT_TRUE(FileExists(other.File("RUN2.CHR")));
  EXPECT_TRUE(FileExists(other.File("E2.EVT")));
  EXPECT_TRUE(FileExists(other.File("M.CON")));
  EXPECT_EQ(components.back(), other.File("C2.CPT"));
}

TEST(SaveAllTest, GoesOnPastAFailedFile) {
  test::TempDir dir;
  ChannelTable channels;
  HeadlessHost host;
  ChromatogramContext chroms{channels, host, {}, {}};
  ControlFile method;
  ControlFileContext method_ctx{channels, method, host};
  method.current_control_file = dir.File("M.CON");
  Channel& c = channels[0];
  ASSERT_TRUE(channels.AllocateSampleBuffer(c, 1, host));
  // The folder does not exist, so the chromatogram cannot be written.
  c.data_file = dir.File("missing-folder/RUN.CHR");
  // Both functions are left empty, and the save has to manage without them.
  SaveAllContext ctx{chroms, method_ctx, {}, {}};
  EXPECT_FALSE(SaveAll(ctx));
  // The method file appears although the chromatogram failed, and the user gets one notice.
  EXPECT_TRUE(FileExists(dir.File("M.CON")));
  EXPECT_EQ(host.CallsOf(HostCallKind::Notice).size(), 1u);
}

}  // namespace
}  // namespace corv
