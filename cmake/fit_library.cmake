# fit_add_library(name [INTERFACE] [DIR prefix] sources...): a library whose headers are
# included as "<prefix>/<file>.h" by exactly the targets that link it.
#
# Each library gets its own include root, ${PROJECT_BINARY_DIR}/include/<name>, holding one
# entry <prefix> (default: the name of the calling folder) that is a symbolic link to the
# calling folder. That root is the library's PUBLIC (or INTERFACE) include directory, so
# "core/points.h" resolves for fit_core and whatever links fit_core, and for nothing else:
# a header of a layer the target does not link is a compile error, not a hidden dependency.
#
#   fit_add_library(fit_core checked_arith.cpp ...)  in src/core  -> "core/checked_arith.h"
#   fit_add_library(fit_base INTERFACE)              in src/base  -> "base/extended.h"
#
# Every compiled library also gets the project's warnings and floating-point stance
# (fit_warnings) privately; its dependencies are given with target_link_libraries.
function(fit_add_library name)
  cmake_parse_arguments(ARG "INTERFACE" "DIR" "" ${ARGN})
  if(NOT ARG_DIR)
    get_filename_component(ARG_DIR "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  endif()
  set(root "${PROJECT_BINARY_DIR}/include/${name}")
  file(MAKE_DIRECTORY "${root}")
  set(link "${root}/${ARG_DIR}")
  if(IS_SYMLINK "${link}")
    file(READ_SYMLINK "${link}" target)
    if(NOT target STREQUAL CMAKE_CURRENT_SOURCE_DIR)
      file(REMOVE "${link}")
    endif()
  endif()
  if(NOT IS_SYMLINK "${link}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${link}" SYMBOLIC)
  endif()
  if(ARG_INTERFACE)
    add_library(${name} INTERFACE ${ARG_UNPARSED_ARGUMENTS})
    target_include_directories(${name} INTERFACE "${root}")
  else()
    add_library(${name} ${ARG_UNPARSED_ARGUMENTS})
    target_include_directories(${name} PUBLIC "${root}")
    target_link_libraries(${name} PRIVATE fit_warnings)
  endif()
endfunction()
