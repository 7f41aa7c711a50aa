// corvantile: the desktop program.

#include "ui/DesktopProgram.h"

int main(int argc, char** argv) {
  return corv::ui::RunDesktop(argc, argv);
}
