#pragma once
// Batch reprocessing: many stored chromatograms through one method, on a few
// worker threads, each with a BatchWorker of its own. The domain code runs
// on one thread per worker and shares nothing between workers; only the
// finished results cross threads, and they are handed on in input order.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/cli/BatchWorker.h"

namespace corv::cli {

struct BatchOptions {
  std::string control_file;
  std::string out_dir;        // empty: each results file beside its input
  std::string settings_file;  // empty: MELDRIX.INI beside the program
  int jobs = 1;               // worker threads; never more than there are files
  // Writes each file's report beside its results file; unset: none.
  ReportWriter report;
};

// The machine's hardware threads, held to 1..8.
int DefaultJobCount();

// Processes every file. `done` is called on the calling thread once for each
// file, in input order, as soon as that file and all before it are finished.
// No results file is written over an input (any of `files`, the method) or
// twice: of two inputs with one results file (RUN.CHR in two folders and
// one --out), the later one fails.
// False when the method could not be loaded (the reasons went to `err`); no
// file is processed then. Messages shown while the method loads go to `err`
// once, however many workers load it.
bool ProcessBatch(const BatchOptions& options, const std::vector<std::string>& files,
                  std::ostream& err, const std::function<void(const ProcessedFile&)>& done);

}  // namespace corv::cli
