#pragma once
// What the tests that start the real programs share: a shell command run to
// its end with its output (ProgramOutput), and text replacement for the
// fixture files they edit.

#include <string>

#include "tests/support/ProgramOutput.h"

namespace corv::test {

// `text` with every `from` replaced by `to`.
inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
  return text;
}

}  // namespace corv::test
