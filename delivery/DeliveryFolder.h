#pragma once
// Where the installation keeps the files that belong to the machine rather
// than to a method: the FTP send queue, the permissions file and the copies
// of e-mails that could not be sent. They live beside the settings file.

#include <string>

namespace corv {

// The folder of the settings file at `settings_path` ("." when it has none).
std::string DeliveryFolder(const std::string& settings_path);

// `name` inside that folder.
std::string DeliveryFile(const std::string& settings_path, const std::string& name);

}  // namespace corv
