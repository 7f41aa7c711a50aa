/*
 * Tries an FTP address and login with one connection and one listing of the root, then turns the
 * outcome into a message. A client is made only once the address has parsed, and it is closed on
 * the failing path as well as on the succeeding one.
 */
#include "delivery/FtpProbe.h"

#include <vector>

#include "core/Messages.h"
#include "delivery/FtpNames.h"
#include "delivery/FtpTexts.h"

namespace corv {

std::string ProbeFtpServer(const std::string& address, const std::string& username,
                           const std::string& password, bool& ok,
                           const FtpDelivery::ClientFactory& make_client) {
  RegisterFtpTexts();
  ok = false;
  FtpServer server{.username = username, .password = password};
  if (!ParseFtpAddress(address, server.host, server.port))
    return Message(msg::kFtpError, {Message(msg::kFtpBadAddress, {AddressForMessages(address)})});
  std::unique_ptr<FtpClient> client = make_client();
  std::string error;
  std::vector<FtpEntry> root;
  // The || stops at the first failure, so List runs only on a connected client.
  if (!client->Connect(server, error) || !client->List("/", root, error)) {
    client->Close();
    return Message(msg::kFtpError, {error});
  }
  client->Close();
  ok = true;
  return Message(msg::kFtpConnected, {server.host + ":" + std::to_string(server.port),
                                      static_cast<int64_t>(root.size())});
}

}  // namespace corv
