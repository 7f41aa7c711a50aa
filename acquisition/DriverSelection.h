#pragma once
// Which driver library the system loads: the one named in the settings file,
// else the one that belongs to the board model of the method.

#include <string>
#include <string_view>

namespace corv {

// The system's name of the board model's driver: 3 "KVOU6.DLL", 5 "KVOU1.DLL",
// 6 "KVOARDUINO.DLL", any other "KVOS4.DLL". (The separate build for the NT
// platform family does not exist here.)
std::string DriverNameForModel(int board_model);

// The shared library that stands for a driver name of the system:
// "KVOU6.DLL" -> "libkvou6.so". A name without ".dll" keeps its whole stem.
std::string SharedLibraryName(std::string_view driver_name);

struct DriverLibraryChoice {
  std::string name;  // as the user knows it, for messages
  std::string path;  // what the loader opens; empty when it cannot be placed
};

// `dll_setting` ([Driver] DLLName) when non-empty, used as given; otherwise
// the board model's library. A relative name is taken from `program_dir`,
// never from the working directory or the loader's search path, so a file
// dropped into the current folder cannot stand in for the driver.
DriverLibraryChoice ChooseDriverLibrary(std::string_view dll_setting, int board_model,
                                        std::string_view program_dir);

}  // namespace corv
