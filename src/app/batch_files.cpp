/*
 * Fits several files by calling RunBatch once per file into a string buffer and splicing the
 * file's name into that text, while a lone file writes straight to the output.
 */
#include "app/batch_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <string_view>

#include "app/batch.h"
#include "app/program_name.h"
#include "text/terminal_text.h"

namespace fit {
namespace {

std::string ShownName(const std::string& file) {
  return file == "-" ? std::string("standard input") : TerminalText(file);
}

}  // namespace

int RunBatchFiles(const BatchOptions& options, const std::vector<std::string>& files, int input,
                  std::ostream& out, std::ostream& err, BatchPlotter* plotter) {
  BatchOptions one = options;
  if (files.size() <= 1) {
    one.File = files.empty() ? std::string() : files.front();
    return RunBatch(one, input, out, err, plotter);
  }
  // The loop passes a null plotter, which RunBatch allows only with an empty Plot.
  one.Plot.clear();
  int status = 0;
  bool anyBlock = false;
  for (const std::string& file : files) {
    one.File = file;
    std::ostringstream results;
    status = std::max(status, RunBatch(one, input, results, err, nullptr));
    const std::string text = std::move(results).str();
    // Skipping before anyBlock is set lets the first file with results, not the first one named,
    // write the Tsv header.
    if (text.empty()) continue;
    switch (options.Format) {
      case BatchFormat::Values:
      case BatchFormat::Captions:
        out << (anyBlock ? "\n" : "") << "==> " << ShownName(file) << " <==\n" << text;
        break;
      case BatchFormat::Tsv: {
        // RunBatch writes its header line, then the row.
        const std::size_t rowStart = text.find('\n') + 1;
        // For "n\tM\n5\t2\n" rowStart is 4, so the header keeps its own newline.
        if (!anyBlock) out << "file\t" << std::string_view(text).substr(0, rowStart);
        out << ShownName(file) << '\t' << std::string_view(text).substr(rowStart);
        break;
      }
      case BatchFormat::Json:
        // RunBatch writes one object on one line: "{" and its members.
        out << "{\"file\": " << JsonString(file) << ", " << std::string_view(text).substr(1);
        break;
    }
    anyBlock = true;
    // Flushing per file shows a write failure before the next fit starts; its status then replaces
    // the highest so far.
    if (!out.flush()) {
      err << kMessagePrefix << "cannot write the results: " << std::strerror(errno) << '\n';
      return kExitUsage;
    }
  }
  return status;
}

}  // namespace fit
