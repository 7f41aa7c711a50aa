// Arbitrary bytes as a file through the tagged-block reader, in both
// variants, with and without a kind to check, then a few lookups and a look
// at the body where the reader left the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/FileIO.h"
#include "core/TaggedFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/HeadlessHost.h"

namespace {

// One in-memory file, rewritten for every input.
void ReadOnce(const std::string& path, bool byte_variant, std::string_view expected_type) {
  corv::InputFile file;
  if (!file.Open(path, !byte_variant)) return;
  corv::HeadlessHost host;
  corv::TaggedList list;
  const int result = corv::ReadTaggedHeader(file, path, expected_type, byte_variant, list, host);
  if (result == corv::kTaggedRead && file.is_open()) {
    char body[64];
    file.Read(body, sizeof body);
  }
  for (const char* key : {"TYPE", "SIZE", "POINT", "POINT", "CONDITIONS", "A"}) list.Take(key);
  list.TakeAll("PEAK");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!corv::fuzz::StoreInput(data, size)) return 0;
  const std::string path = corv::fuzz::InputPath();
  for (bool byte_variant : {false, true}) {
    ReadOnce(path, byte_variant, "");
    ReadOnce(path, byte_variant, byte_variant ? "CHROM" : "CONTROL");
  }
  return 0;
}
