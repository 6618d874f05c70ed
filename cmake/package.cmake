# The Debian package (scripts/package): build/package/linefit_<version>_amd64.deb, with
# the version of the project() declaration. The dependencies come from the program's shared
# libraries (dpkg-shlibdeps), plus Qt's platform plugins, without which the window cannot open.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME linefit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the LineFit maintainers")
set(CPACK_PACKAGE_CONTACT "LineFit maintainers <maintainers@users.noreply.c-seed-cca4c3ac.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fit a straight line to points (X, Y) by least squares")
set(CPACK_PACKAGE_DESCRIPTION [=[
LineFit is a single-window desktop tool that fits a straight line y = Mx + B
to a set of points by linear least squares. Points are typed or pasted into
a data area, one X and one Y value per line; the program computes the slope
M, the intercept B, the correlation coefficient R and R squared, and draws
the points and the fitted line.

Every number is read and written by fixed rules in 80-bit extended
precision, so the same text always gives the same digits; arithmetic errors
such as an overflow are reported, never passed on silently. A batch mode
fits a file of points without a window.]=])
# Stripped by the install rule below, as Debian strips: CPack's own stripping keeps the
# .comment section (the compilers' version strings).
set(CPACK_STRIP_FILES OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window uses Qt's private window-system event handler (src/ui/close_request.cpp);
# dpkg-shlibdeps adds the dependency on the Qt it was built with (qt6-base-abi) for it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# Arial's metric twin (the window's fonts and layout are given in Arial) and the Wayland
# platform plugin, with which the window runs natively on a Wayland desktop.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, qt6-wayland")

option(FIT_PACKAGE_STRIP "Strip the installed program as Debian does (preset package)" OFF)
if(FIT_PACKAGE_STRIP)
  find_program(FIT_STRIP strip REQUIRED)
  # The executable, then the window module, which only needs its dynamic symbols.
  install(CODE "execute_process(COMMAND \"${FIT_STRIP}\" --remove-section=.comment
    --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/linefit\"
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND \"${FIT_STRIP}\" --strip-unneeded --remove-section=.comment
    --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${FIT_WINDOW_MODULE_DIR}/linefit-window.so\"
    COMMAND_ERROR_IS_FATAL ANY)")
endif()

# The built package's path for the scripts: build/package/package-files.txt.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_files.cmake)

include(CPack)
