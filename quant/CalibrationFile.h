#pragma once
// The calibration file (.CAL) of a component: a tagged text file of TYPE
// "CALIBRATION" holding the fit settings, the seven levels with their
// previous responses and weights, and the QC reference values and limits,
// then a body of "POINT=x,y" lines (the tabulated curve) and "QC=..." lines
// (the QC history, newest first, at most 51 written).
//
// Numbers are written the same way whatever the locale: levels "%.9lf,%lf",
// points and reals "%lf" (six decimals). Body lines are written with "\r\n"
// through the text-mode file, as the component file's rows are.
//
// The file lies in the component file's folder under the file-name part of
// `calibration_file` when it is read or written with a component file;
// otherwise `calibration_file` is joined to the data directory.

#include <string>
#include <string_view>

#include "core/Channel.h"
#include "quant/CalibrationContext.h"
#include "quant/ComponentFile.h"

namespace corv {

class InputFile;

inline constexpr std::string_view kCalibrationFileType = "CALIBRATION";
// Bytes of a body line that are looked at; the rest of a longer line is
// dropped. Room for every line this writer makes: a QC line of three reals
// near the largest double (over 300 digits each) with its longest texts.
inline constexpr size_t kCalibrationLineLimit = 2048;

// Where the component's calibration file lies; "" when it names none.
// `component_path` empty: outside a component file.
std::string CalibrationFilePath(const ComponentEntry& component, const std::string& component_path,
                                const std::string& default_dir);

// Clears the calibration block, then loads the file: with `open_file`, the
// calibration that stands at its position (left at the line that ended the
// body). Missing keys leave the cleared values (and the fit method,
// descending order, log/log axes and calibration time their earlier ones).
// Afterwards the curve is refitted from the levels; the stored points stay
// only when no fit can be made. False when nothing was read: no file name,
// a file that cannot be opened (no message), a file of another kind ("File %s
// not correct type"). Running out of memory in the body shows "Out of memory"
// and keeps what was read.
bool ReadCalibrationFile(const CalibrationContext& ctx, ComponentEntry& component,
                         InputFile* open_file, const std::string& component_path);

// Writes the calibration file in place of the old one. False when the
// component names no file (nothing is written) or the write failed (shown
// with the file name; the previous file stays).
bool WriteCalibrationFile(const CalibrationContext& ctx, const ComponentEntry& component,
                          const std::string& component_path);

// The whole file as it is written (tagged block and body, LF line ends
// before text-mode translation).
std::string FormatCalibrationFile(const ComponentCalibration& cal);

// The reader and writer for ReadComponentFile and WriteComponentFile (and the
// component section of a chromatogram file). `ctx` must outlive them.
CalibrationFileHooks MakeCalibrationFileHooks(const CalibrationContext& ctx);

}  // namespace corv
