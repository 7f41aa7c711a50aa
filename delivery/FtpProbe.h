#pragma once
// "Test connection...": connects, logs in and lists the site's root inside
// the program, so the password never leaves it in a URL for another one.

#include <string>

#include "delivery/FtpDelivery.h"

namespace corv {

// The text to show: the number of entries in the root on success, else
// "FTP: " and the reason. `ok` says which.
std::string ProbeFtpServer(const std::string& address, const std::string& username,
                           const std::string& password, bool& ok,
                           const FtpDelivery::ClientFactory& make_client = MakeCurlFtpClient);

}  // namespace corv
