#pragma once
// The grid editor's data: per queue row and shown channel, chosen values of
// the row's control file ("<CHANNEL n LAB NAME>=..." and the rest), read
// from the files' text and written back through a load and a save of each
// control file.

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "automation/AutosamplerQueue.h"
#include "core/Channel.h"

namespace corv {

struct ControlFileContext;
class Host;

inline constexpr int kGridFieldCount = 22;
// The field names, numbered 0..21; each is the per-channel key "CHANNEL x"
// followed by the name.
extern const std::array<std::string_view, kGridFieldCount> kGridFieldNames;
// At most this many fields are kept in [Autosampler] Fields.
inline constexpr size_t kGridFieldsMax = 50;

// One grid column: a field of a channel (0..5).
struct GridColumn {
  int field = 0;
  int channel = 0;
};

// The columns for the chosen fields and shown channels: for each shown
// channel in order, every chosen field.
std::vector<GridColumn> GridColumns(const std::vector<int>& fields,
                                    const std::array<bool, kChannelCount>& shown);

// "3,0,14" as field numbers; numbers outside 0..21 and text that is no
// number are skipped, and at most kGridFieldsMax are taken.
std::vector<int> ParseGridFields(std::string_view text);
std::string FormatGridFields(const std::vector<int>& fields);

// The row's cells read from the control file's text: each line beginning
// "<CHANNEL n NAME>=" gives the column of channel n and field NAME. Missing
// values are empty.
std::vector<std::string> ReadGridCells(const std::string& control_path,
                                       const std::vector<GridColumn>& columns);

// The grid fields that hold real numbers (the standard and sample weights).
bool IsGridRealField(int field);

// Sets one field of a channel from its text as the control file holds it; a
// weight whose text does not begin with a number keeps its value.
void SetGridField(Channel& channel, int field, const std::string& value);

// The OPERATOR field, which the grid does not store while users log in.
inline constexpr int kGridOperatorField = 15;

// The save of the edited grid: for each row naming a control file, "Saving
// control file %s..." in the progress window, a load of the file without its
// per-channel files (queue state 2 meanwhile), the row's cells set into the
// channels, a save under the same name and the row's data file taken from
// channel 1. False when any file could not be loaded or saved.
bool SaveGridRows(ControlFileContext& ctx, AutosamplerQueue& queue,
                  const std::vector<GridColumn>& columns,
                  const std::vector<std::vector<std::string>>& cells);

}  // namespace corv
