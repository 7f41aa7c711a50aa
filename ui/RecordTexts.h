#pragma once
// Texts of the dialogs that edit a channel's method records: integration,
// events, programs, post-run actions and comments. Texts that the system
// numbers itself keep those numbers; the others are numbered from 19400.

namespace corv::ui {

namespace text {
// The system's own numbers.
inline constexpr int kNothingToSelect = 11;   // "Nothing to select"
inline constexpr int kMustSelect = 12;        // "You must select %s before doing this"
inline constexpr int kSureClearEvents = 132;  // "Sure you want to clear all events?"
inline constexpr int kEventsTitle = 133;      // "Channel %d events"
inline constexpr int kAnEvent = 134;          // "an event"

inline constexpr int kIntegrationTitle = 19400;  // "Channel %d integration"
inline constexpr int kPeakPercent = 19401;       // "Peak (%)"
inline constexpr int kBasePercent = 19402;       // "Base line (%)"
inline constexpr int kAreaReject = 19403;
inline constexpr int kStandardWeight = 19404;
inline constexpr int kSampleWeight = 19405;
inline constexpr int kSpikeChannel = 19406;
inline constexpr int kNone = 19407;
inline constexpr int kMergeFrom = 19408;

inline constexpr int kAdd = 19410;
inline constexpr int kChange = 19411;
inline constexpr int kRemove = 19412;
inline constexpr int kDescribe = 19413;
inline constexpr int kLoad = 19414;
inline constexpr int kSave = 19415;
inline constexpr int kClear = 19416;
inline constexpr int kPrint = 19417;
inline constexpr int kShift = 19418;
inline constexpr int kFileLabel = 19419;  // "File:"

inline constexpr int kEventDetails = 19421;  // "Event details"
inline constexpr int kTimeMinutes = 19422;   // "Time (minutes)"
inline constexpr int kRelayOn = 19423;       // "On"
inline constexpr int kValue = 19424;
inline constexpr int kPumpNumber = 19425;
inline constexpr int kSoundFile = 19426;
inline constexpr int kBrowse = 19427;  // "Browse..."
inline constexpr int kCommand = 19428;
inline constexpr int kScript = 19429;
inline constexpr int kWaveFilter = 19430;        // "Wave files(*.WAV)"
inline constexpr int kEventFilter = 19431;       // "Event files(*.EVT)"
inline constexpr int kEventDescription = 19432;  // "Event description"
inline constexpr int kShiftEvents = 19433;       // "Shift events"
inline constexpr int kShiftBy = 19434;           // "Shift this event and all subsequent events by:"
inline constexpr int kMinutes = 19435;           // "minutes"
inline constexpr int kRelayEvents = 19436;       // "Relays"
inline constexpr int kOtherEvents = 19437;       // "Events"

// Program dialogs: each text in three copies, temperature, pressure, gradient.
inline constexpr int kProgramTitle = 19440;   // "Channel %d temperature control"
inline constexpr int kSegmentTitle = 19443;   // "Temperature segment details"
inline constexpr int kLoadProgram = 19446;    // "Load temperature control file"
inline constexpr int kSaveProgram = 19449;    // "Save temperature control file"
inline constexpr int kProgramFilter = 19452;  // "Temperature files(*.TEM)"
inline constexpr int kASegment = 19455;       // "a temperature segment"
inline constexpr int kInitColumn = 19458;     // "Init temp"
inline constexpr int kFinalColumn = 19461;    // "Final temp"
inline constexpr int kInitialValue = 19464;   // "Initial temperature"
inline constexpr int kUntilValue = 19467;     // "Until temperature is"
inline constexpr int kUnit = 19470;           // "deg"
inline constexpr int kUnitPerMinute = 19473;  // "deg/min"
inline constexpr int kHoldColumn = 19476;     // "Hold"
inline constexpr int kRampColumn = 19477;     // "Ramp"
inline constexpr int kHoldFor = 19478;        // "Hold for"
inline constexpr int kThenRampAt = 19479;     // "Then ramp at"
inline constexpr int kOrFor = 19480;          // "(or for"
inline constexpr int kMinutesClose = 19481;   // "minutes)"

inline constexpr int kPostrunTitle = 19490;  // "Postrun controls"
inline constexpr int kPostrunSaveData = 19491;
inline constexpr int kPostrunAutoIncrement = 19492;
inline constexpr int kPostrunUseList = 19493;
inline constexpr int kPostrunList = 19494;  // "List..."
inline constexpr int kPostrunSaveResults = 19495;
inline constexpr int kPostrunFixedName = 19496;
inline constexpr int kPostrunSaveImage = 19497;
inline constexpr int kPostrunResultsLog = 19498;
inline constexpr int kPostrunPrint = 19499;
inline constexpr int kPostrunDde = 19500;
inline constexpr int kPostrunSmooth = 19501;
inline constexpr int kPostrunCopy = 19502;
inline constexpr int kPostrun3d = 19503;
inline constexpr int kPostrunGenerateSignature = 19504;
inline constexpr int kPostrunMatchSignatures = 19505;
inline constexpr int kPostrunRecalibrate = 19506;
inline constexpr int kPostrunCommand = 19507;
inline constexpr int kPostrunCycle = 19508;
inline constexpr int kPostrunCycleTime = 19509;
inline constexpr int kPostrunRepeat = 19510;
inline constexpr int kPostrunRemaining = 19511;  // "(%d remaining)"
inline constexpr int kPostrunFtpData = 19512;
inline constexpr int kPostrunFtpResults = 19513;
inline constexpr int kPostrunEmail = 19514;
inline constexpr int kEmailNo = 19515;
inline constexpr int kEmailOnAlarm = 19516;
inline constexpr int kEmailAlways = 19517;
inline constexpr int kFileNames = 19518;   // "File names"
inline constexpr int kClickToAdd = 19519;  // "<click to add>"
inline constexpr int kMoveUp = 19520;
inline constexpr int kMoveDown = 19521;
inline constexpr int kPostrunFiles = 19522;  // group titles
inline constexpr int kPostrunProcessing = 19523;
inline constexpr int kPostrunRepeatGroup = 19524;
inline constexpr int kPostrunDelivery = 19525;

inline constexpr int kCommentsTitle = 19530;  // "Comments"
}  // namespace text

// Puts these texts, in English and Chinese, into the string table. Safe to
// call more than once.
void RegisterRecordTexts();

}  // namespace corv::ui
