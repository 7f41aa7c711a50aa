#pragma once
// Numbered user-visible texts. Every message the system shows is fetched by
// its number, so that the text override file can replace any of them.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corv {

namespace msg {
inline constexpr int kOutOfMemory = 6;                // "Out of memory"
inline constexpr int kFileNotFound = 8;               // "File %s not found"
inline constexpr int kRunInProgress = 9;              // "Run in progress on this channel"
inline constexpr int kAlreadyExists = 13;             // "%s already exists - overwrite?"
inline constexpr int kNotCorrectType = 14;            // "File %s not correct type"
inline constexpr int kLoadChromatogram = 100;         // "Load chromatogram file"
inline constexpr int kSaveChromatogram = 101;         // "Save chromatogram file"
inline constexpr int kCantReadData = 103;             // "Can't read data in file %s"
inline constexpr int kLoadEventFile = 135;            // "Load event file"
inline constexpr int kSaveEventFile = 136;            // "Save event file"
inline constexpr int kCantFindEventFile = 137;        // "Can't find event file %s"
inline constexpr int kEventFileInvalid = 138;         // "Event file %s invalid"
inline constexpr int kCompleted = 179;                // "Completed"
inline constexpr int kNoChannelsInGroup = 199;        // "No channels assigned to group"
inline constexpr int kNoActiveChannelsInGroup = 200;  // "No active channels in group"
inline constexpr int kGroupAlreadyRunning = 201;      // "Group is already running"
// Texts without a number of their own get numbers from 9000 on.
inline constexpr int kNotEnoughMemoryForChannel = 9001;  // "Not enough memory for channel %d"
inline constexpr int kNoSizeEntry = 9002;                // "No <SIZE>= entry in file \"%s\""
// Names of the event kinds shown in event lists and print.
inline constexpr int kEventNameZero = 141;        // "ZERO"; 142..155 the kinds up to "DOS COMMAND"
inline constexpr int kEventNameRubberBand = 229;  // "INTEG RUBBER BAND"
inline constexpr int kEventNameSound = 278;       // "SOUND"
inline constexpr int kEventNameAbsorbanceOn = 334;    // "ABSORBANCE ON"
inline constexpr int kEventNameAbsorbanceOff = 335;   // "ABSORBANCE OFF"
inline constexpr int kEventNameIntegZero = 337;       // "INTEG ZERO"
inline constexpr int kEventNameDataZero = 338;        // "DATA ZERO"
inline constexpr int kEventNameDataNormal = 339;      // "DATA NORMAL"
inline constexpr int kEventNameRubberBandStop = 351;  // "INTEG RUBBER BAND STOP"
inline constexpr int kEventNamePumpStart = 363;       // "PUMP START"
inline constexpr int kEventNamePumpStop = 364;        // "PUMP STOP"
inline constexpr int kEventNameAutosampler = 377;     // "AUTOSAMPLER CONTROL"
inline constexpr int kEventNameRelayOnA = 380;        // "A ON" .. "H ON" (380..387)
inline constexpr int kEventNameRelayOffA = 388;       // "A OFF" .. "H OFF" (388..395)
inline constexpr int kEventNameZero100 = 9003;        // "ZERO 100"
// Acquisition driver and run control.
inline constexpr int kLibraryNotFound = 9004;            // "%s not found"
inline constexpr int kNotADriverLibrary = 9020;          // "%s is not a driver library: %s"
inline constexpr int kAcquisitionNotFunctioning = 9005;  // "Acquisition system is not functioning"
inline constexpr int kCannotClearGroupDuringRun = 9006;  // "Cannot clear group during run"
inline constexpr int kNoRunLength = 9009;                // "Channel %d has no run length"
// Component table.
inline constexpr int kCantReadComponents = 9007;  // "Can't read components in %s"
// Post-run.
inline constexpr int kEmailFailed = 9008;   // "Email failed: %s"
inline constexpr int kFileTooLarge = 9010;  // "File %s is too large"
// Calibration.
inline constexpr int kNoPrinterInstalled = 10;    // "No printer installed"
inline constexpr int kNotEnoughDataPoints = 189;  // "Not enough data points"
inline constexpr int kMultiLineFormula = 190;     // "Y=<multi-line>"
// Manual integration and the data tools.
inline constexpr int kManualIntegrationTitle = 161;  // "Manual integration"
inline constexpr int kManualToolTip = 6000;          // 6000..6012: the tooltip of tool 0..12
inline constexpr int kOverwriteManual = 9400;     // "This operation will overwrite your manual ..."
inline constexpr int kProgramName = 9401;         // "Corvantile"
inline constexpr int kSmoothOrderTooHigh = 9402;  // "Savitzky-Golay order %d needs ..."
inline constexpr int kSmoothSingular = 9403;      // "No Savitzky-Golay coefficients for ..."
inline constexpr int kSmoothIterations = 9404;    // "Iterations must be at least 1 ..."
inline constexpr int kSmoothUnknownType = 9405;   // "Unknown smoothing method %d"
inline constexpr int kChannelsEmpty = 9406;       // "One or both channels are empty"
inline constexpr int kTimeFactorInvalid = 9407;   // "Time factor %d must be above 0"
inline constexpr int kTooFewPeaks = 9408;         // "Channel 1 needs two peaks ..."
inline constexpr int kBaselineDeviation = 9409;   // "Baseline deviation is %.5f"
inline constexpr int kSearchCounters = 9410;      // "Iterations=%d, Improvements=%d"
inline constexpr int kSearchLimit = 9411;         // "Search stopped after %d evaluations"

// Chromatogram signatures.
inline constexpr int kSignatureNoPeaks = 9450;    // "No peaks"
inline constexpr int kSignatureItem = 9451;       // "[%s] %d peaks"
inline constexpr int kSignatureRanked = 9452;     // "#%03d %s, distance=%.3f"
inline constexpr int kSignatureMatchAt = 9453;    // "Peak %d match at %.2f"
inline constexpr int kSignatureTotal = 9454;      // " (total %.2f)"
inline constexpr int kSignatureNoMatch = 9455;    // "Peak %d no match, penalty %.2f"
inline constexpr int kSignatureUnmatched = 9456;  // "Unmatched target, penalty %.2f"
}  // namespace msg

// The language of the built-in texts. Every numbered text has an English
// and a Chinese copy; the program picks the user interface language.
enum class Language { English, Chinese };
void SetLanguage(Language language);
Language CurrentLanguage();
// Chinese when the first set of LANGUAGE, LC_ALL, LC_MESSAGES and LANG (the
// order the C library consults them) begins with "zh", else English. LANGUAGE
// is a colon-separated list; its first entry counts.
Language LanguageFromEnvironment();

// Texts that the layers above add to the table (menus, tool bars, dialogs).
// A number registered twice keeps its first texts.
struct NumberedText {
  int number;
  std::string_view english;
  std::string_view chinese;
};
void RegisterTexts(std::initializer_list<NumberedText> texts);

// The numbers of the system's own texts, and whether one has its Chinese
// copy (tests hold the two languages together).
std::vector<int> BuiltInTextNumbers();
bool HasChineseText(int number);

// The text of message `number`: its override when one is set, else the
// built-in text; an unknown number gives "Message %d".
std::string LookupString(int number);
// The same without the placeholder: nothing for a number the table lacks.
std::optional<std::string> FindString(int number);

// Replaces message `number` for the rest of the process (text override file).
void SetStringOverride(int number, std::string text);
void ClearStringOverrides();

using FormatArg = std::variant<int64_t, double, std::string_view>;

// printf-style formatting that is safe for texts from files: %s, %d, %ld, %i,
// %u, %f, %lf, %g, %x and %% with flags, width and precision. A conversion
// whose argument is missing or of another kind is copied literally, so an
// override text can never read past its arguments.
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args);

// LookupString(number) formatted with `args`. An override whose conversions
// differ from the built-in text's (a stray %s, a %n) is not used as a format:
// the built-in text is.
std::string Message(int number, std::initializer_list<FormatArg> args = {});

}  // namespace corv
