// One QApplication for every window test, on the offscreen platform, without any platform
// theme the environment might bring (it would change fonts, palette and dialogs). Only the
// cases that need a real display ask for the xcb platform (QT_QPA_PLATFORM=xcb) instead.
//
// The screen is 1600 x 1200 (FIT_TEST_SCREEN), large enough for the window at scale 1, unless
// the environment already gives the offscreen platform options of its own, as the tests at
// other screen sizes do.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool keep = platform && (std::string_view(platform).starts_with("offscreen:") ||
                                 std::string_view(platform) == "xcb");
  if (!keep)
    setenv("QT_QPA_PLATFORM", (std::string("offscreen:configfile=") + FIT_TEST_SCREEN).c_str(), 1);
  unsetenv("QT_QPA_PLATFORMTHEME");
  unsetenv("QT_STYLE_OVERRIDE");
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
