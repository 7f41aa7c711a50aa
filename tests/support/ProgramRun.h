#pragma once
// What the tests that start the real programs share: a shell command run to
// its end with its output (ProgramOutput), a program started beside the
// test (SpawnProgram), and text replacement for the fixture files they edit.

#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/ProgramOutput.h"

namespace corv::test {

// `text` with every `from` replaced by `to`.
inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
  return text;
}

// Starts `words` (the program's path first) with `extra_env` before the
// test's own environment (the first of two equal names counts). The
// process's id, or -1 when it could not start.
inline pid_t SpawnProgram(std::vector<std::string> words, std::vector<std::string> extra_env) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : extra_env) envp.push_back(e.data());
  for (char** e = ::environ; *e != nullptr; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

}  // namespace corv::test
