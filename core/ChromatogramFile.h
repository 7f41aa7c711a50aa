#pragma once
// Chromatogram files: one channel's run as a binary .CHR file (samples as
// raw little-endian 32-bit integers) or a text .ASC file (one sample and its
// baseline per line). Both open with a tagged header of kind "CHROM" and end
// with the integration points and, optionally, a component section.

#include <functional>
#include <string>
#include <vector>

#include "core/Channel.h"

namespace corv {

class Host;
class InputFile;
class OutputFile;

// The method settings that steer reading and writing.
struct ChromatogramOptions {
  bool ascii = false;              // ASCII: write (and first expect) the text variant
  bool save_both_formats = false;  // SAVE BOTH FORMATS
  bool load_calibration_with_data = false;
  bool save_calibration_with_data = false;
  bool ascii_save_timestamp = false;           // ASCII SAVE TIMESTAMP
  bool ascii_save_grouping = false;            // ASCII SAVE GROUPING
  int ascii_save_group_size = 1;               // ASCII SAVE GROUP SIZE
  bool save_thumbnails = false;                // SAVE THUMBNAILS
  bool user_logged_in = false;                 // the OPERATOR key is then not read
  std::string program_dir;                     // fallback folder for post-run saves
  std::string short_date_format = "%m/%d/%Y";  // strftime form of the user's short date
};

// What the higher layers add to a load or a save. Every hook may be empty.
struct ChromatogramHooks {
  // A channel loaded without points is integrated again.
  std::function<void(int channel)> reintegrate;
  // A channel loaded with points gets its peak records rebuilt from them.
  std::function<void(int channel)> rebuild_loaded_peaks;
  // Reads one component section from the open file (positioned on its
  // "<TYPE>=COMPONENT" line) into the channel's table; false on failure.
  std::function<bool(InputFile& file, Channel& channel, const std::string& path)> read_components;
  // Appends the channel's component table to the open file (text mode).
  std::function<bool(OutputFile& file, const Channel& channel)> write_components;
  // The integration's baseline at every sample index (text variant data lines).
  std::function<std::vector<int32_t>(const Channel& channel)> baselines;
  // Writes the thumbnail for a chromatogram file that was just written.
  std::function<bool(const Channel& channel, const std::string& thumbnail_path)> write_thumbnail;
};

struct ChromatogramContext {
  ChannelTable& channels;
  Host& host;
  ChromatogramOptions options;
  ChromatogramHooks hooks;
};

enum ReadChromatogramResult : int { kChromFailed = 0, kChromRead = 1, kChromOutOfMemory = 2 };

// Loads `path` into channel 0..5, or into `record` when `channel` is -1 (a
// detached record, no displayed channel is touched). Tries the variant of the
// ASCII flag first and the other one on the same open file. A file that is
// not read whole changes nothing: the channel (or record) keeps its run,
// header and file name.
int ReadChromatogram(ChromatogramContext& ctx, int channel, const std::string& path,
                     Channel* record = nullptr);

// Writes channel `channel` to `path` in the ASCII flag's variant (and the
// other one too with SAVE BOTH FORMATS). 1 written, 0 failed. `written_path`
// receives where the file went: the program directory's copy when `path` could
// not be written and the fallback is on.
int WriteChromatogram(ChromatogramContext& ctx, int channel, const std::string& path,
                      bool fallback_to_program_dir, bool make_read_only,
                      std::string* written_path = nullptr);

// The channel's data_file with the text after its first "." replaced by
// "ASC" or "CHR"; the replacement is stored in data_file too.
std::string DefaultChromatogramName(Channel& channel, bool ascii);

}  // namespace corv
