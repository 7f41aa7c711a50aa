/*
 * Builds paths beside the settings file by joining a name to the folder part of its path.
 */
#include "delivery/DeliveryFolder.h"

#include "core/Paths.h"

namespace corv {

std::string DeliveryFolder(const std::string& settings_path) {
  return FolderPart(settings_path);
}

std::string DeliveryFile(const std::string& settings_path, const std::string& name) {
  return JoinPath(DeliveryFolder(settings_path), name);
}

}  // namespace corv
