// The window module's entry points (app/window_module.h): the only symbols it exports.
#include <type_traits>

#include "app/image_plotter.h"
#include "app/window.h"
#include "app/window_module.h"

extern "C" {

__attribute__((visibility("default"))) int linefit_run_window(int* argc, char** argv,
                                                              const char* file) {
  return fit::RunWindow(*argc, argv, file);
}

__attribute__((visibility("default"))) fit::BatchPlotter* linefit_new_batch_plotter() {
  return new fit::ImagePlotter;
}

}  // extern "C"

// The entries keep the types the program calls them by.
static_assert(std::is_same_v<decltype(&linefit_run_window), LinefitRunWindow>);
static_assert(std::is_same_v<decltype(&linefit_new_batch_plotter), LinefitNewBatchPlotter>);
