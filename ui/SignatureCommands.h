#pragma once
// File > Signatures: "&Match signatures..." (1131) matches channel 1
// against the signature files of the working directory and shows the
// search; "&Save signature..." (1132) saves channel 1's signature where the
// user chooses.

#include <Qt>

namespace corv {
class Station;
}

namespace corv::ui {

class MainWindow;
class SignatureDialog;

inline constexpr int kMatchSignaturesCommand = 1131;
inline constexpr int kSaveSignatureCommand = 1132;

// Carries out `id` when it is one of the two commands; false otherwise.
bool RunSignatureCommand(MainWindow& window, Station& station, int id,
                         Qt::KeyboardModifiers modifiers);

// The signature dialog while it is open, else null.
SignatureDialog* OpenSignatureDialog();

// Closes the dialog when it is open; a new matching replaces its data.
void CloseSignatureDialog();

// The text number of the File menu's "Signatures" submenu (its texts
// registered).
int SignatureMenuTitle();

}  // namespace corv::ui
