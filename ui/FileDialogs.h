#pragma once
// The program's file dialogs: Qt's own dialogs with the filters of each
// kind of file, the chromatogram dialog's extra panel, and the "DEBUG"
// boxes around every file dialog while debug mode is on.

#include <QString>
#include <optional>
#include <string>

#include "method/ChromatogramCommands.h"

class QWidget;

namespace corv::ui {

class QtHost;

// The chromatogram open or save dialog with its channel buttons and options.
std::optional<ChromatogramDialogReply> AskChromatogramFile(const ChromatogramDialogRequest& request,
                                                           QtHost& host);

// "Load control file" / "Save control file": filter "Control files(*.CON)",
// proposed name "DEFAULT.CON", starting in `dir`. Empty when cancelled.
std::string AskControlFile(bool save, const std::string& dir, QtHost& host);

// The PDF file a print job writes, starting from `proposed` (its folder and
// name); the user confirms overwriting. Empty when cancelled.
std::string AskPdfFile(const std::string& proposed, QtHost& host);

// The folder for "Send all to"; empty when cancelled.
std::string AskFolder(QtHost& host);

}  // namespace corv::ui
