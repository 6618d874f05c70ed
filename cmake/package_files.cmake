# Run by cpack after it has built the packages (CPACK_POST_BUILD_SCRIPTS): writes the paths
# they are then copied to, one a line, to <package directory>/package-files.txt, from which
# scripts/package and .ci/desktop_check take the package instead of guessing its name.
# CPACK_PACKAGE_FILES names them in CPack's scratch tree, before that copy.
set(list "")
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${file}" NAME)
  string(APPEND list "${CPACK_PACKAGE_DIRECTORY}/${name}\n")
endforeach()
file(WRITE "${CPACK_PACKAGE_DIRECTORY}/package-files.txt" "${list}")
