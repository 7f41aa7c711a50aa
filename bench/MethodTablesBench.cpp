// Loading a long event file and a long component file: rows in every order
// a file may hold them (events written in time order, in reverse, shuffled;
// components in the order a table is written). Each load used to search the
// table once per row, which made these files quadratic.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Channel.h"
#include "method/EventFile.h"
#include "platform/HeadlessHost.h"
#include "quant/ComponentFile.h"

namespace corv {
namespace {

enum Order { kAscending, kDescending, kShuffled };

std::string TempFile(const char* name, const std::string& bytes) {
  char tmpl[] = "/tmp/corv-bench-XXXXXX";
  const std::string path = std::string(::mkdtemp(tmpl)) + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

void RemoveTempFile(const std::string& path) {
  ::unlink(path.c_str());
  ::rmdir(path.substr(0, path.rfind('/')).c_str());
}

int64_t RowTime(int64_t i, int64_t rows, int order) {
  if (order == kAscending) return i;
  if (order == kDescending) return rows - i;
  return (i * 7919) % rows;  // every time once, in a scattered order
}

void BM_LoadEventFile(benchmark::State& state) {
  const int64_t rows = state.range(0);
  std::string text = "\xEF\xBB\xBF<TYPE>=EVENT\r\n";
  for (int64_t i = 0; i < rows; ++i)
    text += "INTEG DROP AT " + std::to_string(RowTime(i, rows, static_cast<int>(state.range(1)))) +
            "\r\r\n";
  const std::string path = TempFile("LONG.EVT", text);
  HeadlessHost host;
  Channel channel;
  InitializeChannel(channel, 0);
  channel.event_file = path;
  for (auto _ : state) {
    ReadEventFile(channel, "", host);
    benchmark::DoNotOptimize(channel.events.size());
  }
  state.SetItemsProcessed(state.iterations() * rows);
  RemoveTempFile(path);
}
BENCHMARK(BM_LoadEventFile)
    ->ArgsProduct({{1000, 10000, 100000}, {kAscending, kDescending, kShuffled}})
    ->Unit(benchmark::kMillisecond);

void BM_LoadComponentFile(benchmark::State& state) {
  const int64_t rows = state.range(0);
  std::string text = "\xEF\xBB\xBF<TYPE>=COMPONENT\r\n";
  for (int64_t i = 0; i < rows; ++i)
    text += std::to_string(i) + ",C" + std::to_string(i) + "," + std::to_string(i * 10) + "," +
            std::to_string(i * 10 + 5) + ",0,ppm,*\r\r\n";
  const std::string path = TempFile("LONG.CPT", text);
  HeadlessHost host;
  Channel channel;
  InitializeChannel(channel, 0);
  for (auto _ : state) {
    ReadComponentFile(path, channel, nullptr, host);
    benchmark::DoNotOptimize(channel.components.size());
  }
  state.SetItemsProcessed(state.iterations() * rows);
  RemoveTempFile(path);
}
BENCHMARK(BM_LoadComponentFile)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corv
