// A shared object that loads but holds none of the window module's entry points.
extern "C" int linefit_test_empty_module() {
  return 0;
}
