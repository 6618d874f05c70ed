#include "app/window_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/program_name.h"
#include "text/terminal_text.h"

namespace fit {
namespace {

std::string CannotLoad(std::string_view path, std::string_view reason) {
  return std::string(kMessagePrefix) + "cannot load " + TerminalText(path) + ": " +
         TerminalText(reason) + '\n';
}

}  // namespace

std::string WindowModulePath(std::string_view executable) {
  const std::filesystem::path program(executable);
  return (program.parent_path() / kWindowModuleFromProgram).lexically_normal().string();
}

bool LoadWindowModule(WindowModule& module, std::string& error) {
  char executable[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof executable) {
    error = CannotLoad(kWindowModuleFromProgram,
                       std::string("the program's own path is unknown (/proc/self/exe): ") +
                           (length < 0 ? std::strerror(errno) : "too long"));
    return false;
  }
  const std::string path =
      WindowModulePath(std::string_view(executable, static_cast<std::size_t>(length)));
  // Every symbol bound now, so that a module that does not fit fails here, in one line,
  // rather than later in a crash; kept to itself, so that its copies of the program's
  // libraries and its Qt do not stand in for anything of the executable.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = CannotLoad(path, dlerror());
    return false;
  }
  dlerror();
  module.RunWindow = reinterpret_cast<LinefitRunWindow>(dlsym(handle, kRunWindowEntry));
  module.NewBatchPlotter =
      reinterpret_cast<LinefitNewBatchPlotter>(dlsym(handle, kNewBatchPlotterEntry));
  if (module.RunWindow == nullptr || module.NewBatchPlotter == nullptr) {
    const char* reason = dlerror();
    error = CannotLoad(path, reason != nullptr ? reason : "an entry point is missing");
    module = {};
    return false;
  }
  return true;
}

}  // namespace fit
