/*
 * Wraps a dlopen handle in an object that unloads the library when destroyed, so an address
 * obtained from Symbol must not be used once that object is gone.
 */
#include "acquisition/DriverLibrary.h"

#include <dlfcn.h>

namespace corv {

namespace {

class DlopenLibrary : public LoadedLibrary {
 public:
  explicit DlopenLibrary(void* handle) : handle_(handle) {}
  ~DlopenLibrary() override { dlclose(handle_); }
  // A copy would close the same handle twice.
  DlopenLibrary(const DlopenLibrary&) = delete;
  DlopenLibrary& operator=(const DlopenLibrary&) = delete;

  void* Symbol(const char* name) override { return dlsym(handle_, name); }

 private:
  void* handle_;
};

}  // namespace

std::unique_ptr<LoadedLibrary> DlopenLoader::Load(const std::string& path, std::string& error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror may return null, which a std::string cannot be built from.
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "cannot load " + path;
    return nullptr;
  }
  return std::make_unique<DlopenLibrary>(handle);
}

}  // namespace corv
