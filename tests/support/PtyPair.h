#pragma once
// A real pseudo-terminal pair standing in for a serial cable: the program
// opens the terminal end by its path, the test reads what arrives at the
// controlling end.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>

namespace corv::test {

struct PtyPair {
  PtyPair() {
    char name[256] = {};
    EXPECT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    path = name;
  }
  ~PtyPair() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // Everything that arrives within `ms` of quiet.
  std::string Read(int ms = 100) {
    std::string got;
    char buf[256];
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, ms) > 0 && (p.revents & POLLIN) != 0) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }

  int master = -1, slave = -1;
  std::string path;
};

}  // namespace corv::test
