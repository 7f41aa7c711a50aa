/*
 * Maps a grid of text cells onto the per-channel values of the control files a queue names. Chosen
 * fields and shown channels are first expanded into a list of columns; cells are then read
 * straight from a control file's lines, but saved by loading the whole file into the context's
 * channels, setting the cells and saving it again. Cells are matched to columns by index, so
 * reading and saving must use the same column list. The context's channels are working space
 * during a save and are left holding what the last load and edits put there.
 */
#include "automation/QueueGrid.h"

#include "automation/QueueTexts.h"
#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "method/ControlFile.h"
#include "platform/Host.h"

namespace corv {

// A name's position is its field number, which is also what the field list text stores and what
// the switch in SetGridField, IsGridRealField and kGridOperatorField go by. Inserting or moving a
// name therefore changes the meaning of field lists already stored.
const std::array<std::string_view, kGridFieldCount> kGridFieldNames = {
    "LAB NAME",
    "CLIENT",
    "CLIENT ID",
    "COLLECTION DATE",
    "HOLDING TIME",
    "METHOD",
    "LAB ID",
    "INSTRUMENT",
    "COLUMN",
    "CARRIER",
    "FILE",
    "COMP FILE",
    "EVENT FILE",
    "TEMP FILE",
    "SAMPLE",
    "OPERATOR",
    "QC BATCH",
    "STANDARD WEIGHT",
    "SAMPLE WEIGHT",
    "POSTRUN PRINT",
    "POSTRUN RECALIB LEVEL",
    "POSTRUN ADD RESULTS LOG",
};

namespace {

constexpr size_t kControlLineLimit = 20'000;

// Text that does not parse counts as 0, unlike the weights below, which keep their old value.
int32_t IntOf(const std::string& value) {
  int32_t v = 0;
  return ParseLeadingInt32(value, v) ? v : 0;
}

// A weight that does not read as a number keeps the stored one: 0 would
// change every amount computed with it.
void SetReal(double& field, const std::string& value) {
  double v = 0;
  if (ParseLeadingReal(value, v)) field = v;
}

}  // namespace

bool IsGridRealField(int field) {
  return field == 17 || field == 18;
}

// Fields 3 and 0 with channels 0 and 2 shown give (3,0), (0,0), (3,2), (0,2), written as field and
// channel.
std::vector<GridColumn> GridColumns(const std::vector<int>& fields,
                                    const std::array<bool, kChannelCount>& shown) {
  std::vector<GridColumn> columns;
  for (int k = 0; k < kChannelCount; ++k) {
    if (!shown[static_cast<size_t>(k)]) continue;
    for (int f : fields) columns.push_back({f, k});
  }
  return columns;
}

std::vector<int> ParseGridFields(std::string_view text) {
  std::vector<int> fields;
  size_t pos = 0;
  while (pos < text.size() && fields.size() < kGridFieldsMax) {
    // Without a further comma find returns npos, and the minimum makes the end of the text the end
    // of the last piece. For "3,99,14" the pieces give 3 and 14, as 99 is out of range; a repeated
    // number is kept twice.
    const size_t end = std::min(text.find(',', pos), text.size());
    int64_t v = -1;
    if (ParseLeadingInt(text.substr(pos, end - pos), v) && v >= 0 && v < kGridFieldCount)
      fields.push_back(static_cast<int>(v));
    pos = end + 1;
  }
  return fields;
}

std::string FormatGridFields(const std::vector<int>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size() && i < kGridFieldsMax; ++i) {
    if (i > 0) out += ",";
    AppendInt(out, fields[i]);
  }
  return out;
}

std::vector<std::string> ReadGridCells(const std::string& control_path,
                                       const std::vector<GridColumn>& columns) {
  // One cell per column from the start, so the result has the right size even when the file cannot
  // be opened.
  std::vector<std::string> cells(columns.size());
  InputFile file;
  if (!file.Open(ToNativePath(control_path), true)) return cells;
  std::string line;
  while (file.ReadLine(line, kControlLineLimit)) {
    if (line.compare(0, 9, "<CHANNEL ") != 0) continue;
    size_t pos = 9;
    int64_t channel = 0;
    // For "<CHANNEL 2 SAMPLE>=Blank" the scan takes the 2 and stops at the space; the name is then
    // "SAMPLE" and the value "Blank". Keys that have no space after the number are passed over.
    if (!ScanInt(line, pos, channel) || pos >= line.size() || line[pos] != ' ') continue;
    ++pos;
    // The first ">=" closes the key, so a value may itself contain ">=".
    const size_t close = line.find(">=", pos);
    if (close == std::string::npos) continue;
    const std::string_view name(line.data() + pos, close - pos);
    const std::string value(TrimLineEnd(std::string_view(line).substr(close + 2)));
    // Channels count from 1 in the file and from 0 in the columns. No break follows a match, so a
    // column listed twice is filled twice; if a key occurs again later in the file, its last value
    // wins.
    for (size_t c = 0; c < columns.size(); ++c)
      if (columns[c].channel + 1 == channel &&
          kGridFieldNames[static_cast<size_t>(columns[c].field)] == name)
        cells[c] = value;
  }
  return cells;
}

// The case numbers follow the order of kGridFieldNames. Text goes in unchanged, and an unknown
// number changes nothing.
void SetGridField(Channel& c, int field, const std::string& value) {
  switch (field) {
    case 0:
      c.lab_name = value;
      break;
    case 1:
      c.client = value;
      break;
    case 2:
      c.client_id = value;
      break;
    case 3:
      c.collection_date = value;
      break;
    case 4:
      c.holding_time = value;
      break;
    case 5:
      c.method = value;
      break;
    case 6:
      c.lab_id = value;
      break;
    case 7:
      c.instrument = value;
      break;
    case 8:
      c.column = value;
      break;
    case 9:
      c.carrier = value;
      break;
    case 10:
      c.data_file = value;
      break;
    case 11:
      c.component_file = value;
      break;
    case 12:
      c.event_file = value;
      break;
    case 13:
      c.temp_file = value;
      break;
    case 14:
      c.sample_name = value;
      break;
    case 15:
      c.operator_name = value;
      break;
    case 16:
      c.qc_batch = value;
      break;
    case 17:
      SetReal(c.standard_weight, value);
      break;
    case 18:
      SetReal(c.sample_weight, value);
      break;
    case 19:
      c.postrun_print = IntOf(value);
      break;
    case 20:
      c.postrun_recalib_level = IntOf(value);
      break;
    case 21:
      c.postrun_add_results_log = IntOf(value);
      break;
    default:
      break;
  }
}

bool SaveGridRows(ControlFileContext& ctx, AutosamplerQueue& queue,
                  const std::vector<GridColumn>& columns,
                  const std::vector<std::vector<std::string>>& cells) {
  queue_text::RegisterQueueTexts();
  bool ok = true;
  // Stays set over all loads and saves and is cleared after the loop. A failing row uses continue
  // rather than return, because leaving early would skip the clearing and the emptying of the
  // progress text.
  queue.set_batch_editing(true);
  for (size_t r = 0; r < queue.entries.size() && r < cells.size(); ++r) {
    QueueEntry& entry = queue.entries[r];
    if (entry.control_file.empty()) continue;
    const std::string path = entry.control_file.str();
    ctx.host.ShowProgress(Message(queue_text::kSavingControlFile, {std::string_view(path)}));
    ControlFileLoad load;
    load.load_channel_files = false;
    // A row whose file does not load is left as it was and the remaining rows are still saved; the
    // result just remembers the failure.
    if (!LoadControlFile(ctx, path, load)) {
      ok = false;
      continue;
    }
    for (size_t c = 0; c < columns.size() && c < cells[r].size(); ++c) {
      // While users log in, the operator is the logged-in user.
      if (ctx.user_logged_in && columns[c].field == kGridOperatorField) continue;
      SetGridField(ctx.channels[columns[c].channel], columns[c].field, cells[r][c]);
    }
    if (!SaveControlFile(ctx, path)) ok = false;
    // Keeps the row in step with an edited FILE cell of channel 1, the same value that reading a
    // queue file takes from the control file.
    entry.data_file = ctx.channels[0].data_file.str();
  }
  queue.set_batch_editing(false);
  ctx.host.ShowProgress("");
  return ok;
}

}  // namespace corv
