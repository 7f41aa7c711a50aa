#pragma once
// A throw-away PostgreSQL cluster for one test: initdb on a temporary
// folder, the server on a free loopback port with its socket in that folder,
// password authentication for the user "corvantile". PostgreSQL refuses to
// run as root, so under root (CI) the server runs as the user "nobody".
//
// Not being able to start is a failure of the test, never a skip.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/LoopbackPort.h"

namespace corv::test {

class PostgresCluster {
 public:
  PostgresCluster() { started_ = Start(); }
  ~PostgresCluster() {
    if (started_) Run(Bin("pg_ctl") + " stop -w -m immediate -D " + data_);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  bool started() const { return started_; }
  // What went wrong, with the end of the server's log.
  const std::string& error() const { return error_; }

  // A connection text without the password.
  std::string Conninfo(const std::string& dbname = "postgres") const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " user=corvantile dbname=" + dbname;
  }
  static std::string Password() { return "s3cret pass"; }

 private:
  static std::string Bin(const std::string& name) {
    const char* dir = std::getenv("CORV_PG_BIN");
    return std::string(dir ? dir : "/usr/lib/postgresql/15/bin") + "/" + name;
  }

  // Under root the command runs as "nobody", which owns the folder.
  bool Run(const std::string& command) const {
    const std::string as = ::geteuid() == 0 ? "runuser -u nobody -- " : "";
    return std::system((as + command + " >>" + dir_ + "/commands.log 2>&1").c_str()) == 0;
  }

  std::string LogTail() const {
    std::ifstream in(dir_ + "/commands.log");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream server(dir_ + "/server.log");
    text += std::string((std::istreambuf_iterator<char>(server)), std::istreambuf_iterator<char>());
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
  }

  bool Start() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "corv-pg-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) return Failed("cannot make a temporary folder");
    dir_ = tmpl;
    data_ = dir_ + "/data";
    std::ofstream(dir_ + "/password") << Password() << "\n";
    if (::geteuid() == 0 && std::system(("chown -R nobody " + dir_).c_str()) != 0)
      return Failed("cannot give the folder to nobody");
    if (!Run(Bin("initdb") + " -D " + data_ + " -U corvantile -A scram-sha-256 --pwfile=" + dir_ +
             "/password -E UTF8 --locale=C.UTF-8"))
      return Failed("initdb failed");
    // Another test may take the port between the look and the start.
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = UnusedLoopbackPort();
      if (Run(Bin("pg_ctl") + " start -w -t 60 -D " + data_ + " -l " + dir_ +
              "/server.log -o \"-p " + std::to_string(port_) +
              " -c listen_addresses=127.0.0.1 -c unix_socket_directories=" + dir_ +
              " -c fsync=off -c max_connections=20\""))
        return true;
    }
    return Failed("the server did not start");
  }

  bool Failed(const std::string& why) {
    error_ = why + "\n" + LogTail();
    return false;
  }

  std::string dir_;
  std::string data_;
  int port_ = 0;
  bool started_ = false;
  std::string error_;
};

}  // namespace corv::test
