# Run by cpack after it has built the packages (CPACK_POST_BUILD_SCRIPTS): writes their
# paths, one a line, to <package directory>/package-files.txt, from which scripts/package
# and .ci/desktop_check take the package instead of guessing its name.
set(list "")
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  string(APPEND list "${file}\n")
endforeach()
file(WRITE "${CPACK_PACKAGE_DIRECTORY}/package-files.txt" "${list}")
