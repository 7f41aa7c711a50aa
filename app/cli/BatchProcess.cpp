#include "app/cli/BatchProcess.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include "core/FileIdentity.h"
#include "core/Paths.h"

namespace corv::cli {

namespace {

using Workers = std::vector<std::unique_ptr<BatchWorker>>;

// Every worker loads the method for itself; only the first one's messages
// are shown, the others would repeat them.
bool LoadWorkers(const BatchOptions& options, size_t count, Workers& workers, std::ostream& err) {
  for (size_t k = 0; k < count; ++k) {
    auto worker = std::make_unique<BatchWorker>(options.settings_file, options.out_dir);
    worker->set_report_writer(options.report);
    const bool loaded = worker->LoadMethod(options.control_file);
    const std::string messages = worker->TakeMessages();
    if (k == 0) err << messages;
    if (!loaded) return k > 0;  // the ones loaded so far do the work
    workers.push_back(std::move(worker));
  }
  return true;
}

// Why each file may not be written, decided before anything is: its results
// file would be an input (a chromatogram or the method), or the results file
// of an input before it. Empty for the files that may be processed.
std::vector<std::string> Refusals(const BatchOptions& options,
                                  const std::vector<std::string>& files) {
  std::map<std::string, std::string> inputs;  // file key -> the input's name
  for (const std::string& file : files) inputs.emplace(FileKey(ToNativePath(file)), file);
  inputs.emplace(FileKey(ToNativePath(options.control_file)), options.control_file);
  std::map<std::string, size_t> results;  // file key -> the input it is written for
  std::vector<std::string> refusals(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string path = ResultsPathFor(files[i], options.out_dir);
    const std::string key = FileKey(ToNativePath(path));
    if (const auto input = inputs.find(key); input != inputs.end()) {
      refusals[i] = "error: " + path + " would be written over the input " + input->second + "\n";
    } else if (const auto [earlier, added] = results.emplace(key, i); !added) {
      refusals[i] =
          "error: " + path + " is the results file of " + files[earlier->second] + " already\n";
    }
  }
  return refusals;
}

ProcessedFile Refused(const std::string& file, const std::string& why) {
  ProcessedFile refused;
  refused.file = file;
  refused.messages = why;
  return refused;
}

ProcessedFile ProcessGuarded(BatchWorker& worker, const std::string& file,
                             const std::string& refusal) {
  if (!refusal.empty()) return Refused(file, refusal);
  try {
    return worker.Process(file);
  } catch (const std::exception& e) {
    ProcessedFile failed;
    failed.file = file;
    failed.messages = worker.TakeMessages() + "error: " + e.what() + "\n";
    return failed;
  }
}

// Results finished out of order wait here until the caller takes them in order.
class OrderedResults {
 public:
  explicit OrderedResults(size_t count) : slots_(count) {}

  void Put(size_t index, ProcessedFile result) {
    {
      const std::lock_guard lock(mutex_);
      slots_[index] = std::move(result);
    }
    ready_.notify_one();
  }

  ProcessedFile Take(size_t index) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return slots_[index].has_value(); });
    ProcessedFile result = std::move(*slots_[index]);
    slots_[index].reset();
    return result;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::optional<ProcessedFile>> slots_;
};

void RunThreads(Workers& workers, const std::vector<std::string>& files,
                const std::vector<std::string>& refusals,
                const std::function<void(const ProcessedFile&)>& done) {
  OrderedResults results(files.size());
  std::atomic<size_t> next{0};
  std::vector<std::jthread> threads;
  for (auto& worker : workers) {
    threads.emplace_back([&, w = worker.get()](std::stop_token stop) {
      for (size_t i = next++; i < files.size() && !stop.stop_requested(); i = next++)
        results.Put(i, ProcessGuarded(*w, files[i], refusals[i]));
    });
  }
  // The threads are stopped and joined when they go out of scope, also when
  // `done` throws.
  for (size_t i = 0; i < files.size(); ++i) done(results.Take(i));
}

}  // namespace

int DefaultJobCount() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

bool ProcessBatch(const BatchOptions& options, const std::vector<std::string>& files,
                  std::ostream& err, const std::function<void(const ProcessedFile&)>& done) {
  const size_t count = std::clamp<size_t>(static_cast<size_t>(std::max(options.jobs, 1)), 1,
                                          std::max<size_t>(files.size(), 1));
  Workers workers;
  if (!LoadWorkers(options, count, workers, err)) return false;
  const std::vector<std::string> refusals = Refusals(options, files);
  if (workers.size() == 1) {
    for (size_t i = 0; i < files.size(); ++i)
      done(ProcessGuarded(*workers[0], files[i], refusals[i]));
    return true;
  }
  RunThreads(workers, files, refusals, done);
  return true;
}

}  // namespace corv::cli
