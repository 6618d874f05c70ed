/*
 * Runs the general file reader with the window's options, wording refusals for display.
 */
#include "ui/file_text.h"

namespace fit {

FileRead ReadFileChunks(const std::string& path, const ChunkSink& sink, std::string& error) {
  std::string reason;
  const FileRead read = ReadFileChunks(path, kWindowFileRead, sink, reason);
  // Read and Cancelled also overwrite `error`, clearing any earlier text.
  error = read == FileRead::Refused ? "Cannot read " + path + ": " + reason : std::string();
  return read;
}

}  // namespace fit
