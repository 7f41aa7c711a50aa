#pragma once
// The seam between the driver interface and the system's dynamic loader, so
// that tests can hand in a driver made of plain functions, or a library that
// fails to load.

#include <memory>
#include <string>

namespace corv {

// One loaded library. Unloaded when destroyed.
class LoadedLibrary {
 public:
  virtual ~LoadedLibrary() = default;
  // The address of the export `name`, or null when the library has none.
  virtual void* Symbol(const char* name) = 0;
};

class LibraryLoader {
 public:
  virtual ~LibraryLoader() = default;
  // The library at `path`, or null with the loader's reason in `error`.
  virtual std::unique_ptr<LoadedLibrary> Load(const std::string& path, std::string& error) = 0;
};

// dlopen/dlsym. Symbols are bound at load (a library with unresolved
// references fails to load rather than at its first call) and kept local, so
// two drivers never see each other's exports.
class DlopenLoader : public LibraryLoader {
 public:
  std::unique_ptr<LoadedLibrary> Load(const std::string& path, std::string& error) override;
};

}  // namespace corv
