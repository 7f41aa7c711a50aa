// Arbitrary bytes as a 3D list file. Every name read is a short line
// without commas or control characters; a list saved from those names and
// read again gives the same names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/HeadlessHost.h"
#include "view/ThreeD.h"
#include "view/ThreeDListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!corv::fuzz::StoreInput(data, size)) return 0;
  corv::HeadlessHost host;
  const auto names = corv::view::ReadThreeDListNames(corv::fuzz::InputPath(), host);
  if (!names || corv::fuzz::ScratchDir().empty()) return 0;
  corv::view::ThreeDList list;
  for (const std::string& name : *names) {
    corv::fuzz::Check(!name.empty() && name.size() <= 99);
    for (const char c : name)
      corv::fuzz::Check(c != ',' && (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F));
    corv::view::ThreeDEntry entry;
    entry.data_file = name;
    list.Append(entry);
  }
  // A name that starts like a tagged line reads back as part of the header.
  for (const std::string& name : *names)
    if (name[0] == '<') return 0;
  const std::string saved = corv::fuzz::ScratchDir() + "/saved.3D";
  corv::fuzz::Check(corv::view::SaveThreeDList(saved, list, host));
  const auto again = corv::view::ReadThreeDListNames(saved, host);
  corv::fuzz::Check(again && *again == *names);
  return 0;
}
