/*
 * Turns the driver setting, or the board model when there is none, into a name to show and a path
 * to load. A setting is expanded and converted to a native path, while a model's DLL name is
 * mapped to a shared library name first.
 */
#include "acquisition/DriverSelection.h"

#include "core/Paths.h"
#include "core/Text.h"

namespace corv {

std::string DriverNameForModel(int board_model) {
  switch (board_model) {
    case 3:
      return "KVOU6.DLL";
    case 5:
      return "KVOU1.DLL";
    case 6:
      return "KVOARDUINO.DLL";
    default:
      return "KVOS4.DLL";
  }
}

std::string SharedLibraryName(std::string_view driver_name) {
  std::string stem(FileNamePart(driver_name));
  constexpr std::string_view kDll = ".dll";
  // The strict comparison keeps a name that is nothing but ".dll" whole, giving "lib.dll.so" and
  // not "lib.so".
  if (stem.size() > kDll.size() &&
      EqualsNoCase(std::string_view(stem).substr(stem.size() - kDll.size()), kDll)) {
    stem.resize(stem.size() - kDll.size());
  }
  // Only A to Z change, whatever the locale.
  for (char& c : stem) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return "lib" + stem + ".so";
}

DriverLibraryChoice ChooseDriverLibrary(std::string_view dll_setting, int board_model,
                                        std::string_view program_dir) {
  DriverLibraryChoice choice;
  std::string relative;
  if (!dll_setting.empty()) {
    choice.name = std::string(dll_setting);
    const std::string expanded = ToNativePath(ExpandProgramPath(dll_setting, program_dir));
    if (IsAbsolutePath(expanded)) {
      choice.path = expanded;
      return choice;
    }
    relative = expanded;
  } else {
    relative = SharedLibraryName(DriverNameForModel(board_model));
    choice.name = relative;
  }
  if (!program_dir.empty()) choice.path = EnsureTrailingSeparator(program_dir) + relative;
  return choice;
}

}  // namespace corv
