#pragma once
// The numbered texts of the autosampler queue and its windows.

#include <string>
#include <vector>

namespace corv::queue_text {

inline constexpr int kChannelRunning = 9500;      // "A channel is already running"
inline constexpr int kQueueEmpty = 9501;          // "Queue is empty"
inline constexpr int kNotActive = 9502;           // "Autosampler queue is not active"
inline constexpr int kCantRead = 9503;            // "Can't read autosampler information in %s"
inline constexpr int kNoControlFile = 9504;       // "No control file specified"
inline constexpr int kSaveControlFiles = 9505;    // "Save changes to control files?"
inline constexpr int kLoadingControlFile = 9506;  // "Loading control file %s..."
inline constexpr int kSavingControlFile = 9507;   // "Saving control file %s..."
inline constexpr int kRowMethodMissing = 9508;    // "Row %d: control file %s not found"
inline constexpr int kRowDidNotStart = 9509;      // "The run of row %d did not start..."
// The queue window, the grid editor and their dialogs; a text with "|"
// holds several labels in order.
inline constexpr int kWindowTitle = 9510;    // "Autosampler"
inline constexpr int kStart = 9511;          // "&Start"
inline constexpr int kStop = 9512;           // "&Stop"
inline constexpr int kContinue = 9513;       // "Continue"
inline constexpr int kReprocess = 9514;      // "&Batch reprocessing mode"
inline constexpr int kPause = 9515;          // "Pause &for review"
inline constexpr int kStartAt = 9516;        // "Start at"
inline constexpr int kStopAt = 9517;         // "Stop at"
inline constexpr int kBetweenRuns = 9518;    // "Between runs"
inline constexpr int kDelay = 9519;          // "Delay"
inline constexpr int kMinutes = 9520;        // "minutes"
inline constexpr int kWaitRemote = 9521;     // "Wait for remote start"
inline constexpr int kRestart = 9522;        // "Restart at end"
inline constexpr int kTimes = 9523;          // "times (0 for continuous)"
inline constexpr int kMarkEvery = 9524;      // "Change color every:"
inline constexpr int kRows = 9525;           // "rows"
inline constexpr int kPort = 9526;           // "Autosampler port"
inline constexpr int kCompleted = 9527;      // "Currently completed:"
inline constexpr int kButtons = 9528;        // "Add...|Add multiple...|..."
inline constexpr int kSelectControl = 9529;  // "Select control file"
inline constexpr int kEnterData = 9530;      // "Enter data filename"
inline constexpr int kLoadQueue = 9531;      // "Load autosampler queue"
inline constexpr int kSaveQueue = 9532;      // "Save autosampler queue"
inline constexpr int kQueueFilter = 9533;    // "Autosampler files(*.QUE)"
inline constexpr int kEntryTitle = 9534;     // "Control file"
inline constexpr int kEntryLabels = 9535;    // "Component file|Event file|..."
inline constexpr int kGridTitle = 9536;      // "Autosampler queue"
inline constexpr int kGridButtons = 9537;    // "Fill...|Add copies...|Edit format..."
inline constexpr int kFillTitle = 9538;      // "Fill autosampler"
inline constexpr int kFillLabels = 9539;     // "Column|Start value|Increment"
inline constexpr int kCopiesTitle = 9540;    // "Add copies"
inline constexpr int kCopiesLabels = 9541;   // "Row|Copies"
inline constexpr int kFormatTitle = 9542;    // "Edit format"
inline constexpr int kFormatLabels = 9543;   // "Fields|Channels shown"
inline constexpr int kEndMarker = 9544;      // "<end>"
inline constexpr int kPrintTitle = 9545;     // "Autosampler queue: %s"
inline constexpr int kControlFilter = 9546;  // "Control files(*.CON)"
inline constexpr int kDataFilter = 9547;     // "Chromatogram files(*.CHR *.ASC)"
inline constexpr int kPrintHeads = 9548;     // "Row|Control file|Data file"
inline constexpr int kPrinting = 9549;       // "Printing autosampler queue"
// Numbers after the window's texts (9550.. belong to other parts).
inline constexpr int kRowDataUnreadable = 9570;  // "Row %d: chromatogram %s could not be read"
inline constexpr int kNoRowToRun = 9571;         // "Start row %d is not among the rows to run..."
inline constexpr int kUnwritableName = 9572;     // "Row %d: the name %s cannot be kept..."
inline constexpr int kUnreadableRow = 9573;      // "Row %d could not be read: [%s]..."
inline constexpr int kDataFileInUse = 9574;      // "Row %d: data file %s is %s, which ..."
inline constexpr int kRunNotSaved = 9575;        // "Row %d: the run could not be saved as %s..."
inline constexpr int kScriptNotSent = 9576;      // "Row %d: the autosampler command could not..."
inline constexpr int kSharedControlFile =
    9577;  // "Control file %s is also the method of row(s) %s..."

// The labels of a text that holds several, in order.
std::vector<std::string> Labels(int number);

// Adds the texts above to the table (once).
void RegisterQueueTexts();

}  // namespace corv::queue_text
