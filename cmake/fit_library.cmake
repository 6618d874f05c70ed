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
# (fit_warnings) privately; its dependencies are given with target_link_libraries: PUBLIC
# for a library that one of its own headers includes, PRIVATE for one only its sources use,
# so that a target linking it gets the include roots its headers need and no others.
#
#   target_link_libraries(fit_area PUBLIC fit_core PRIVATE fit_text)
#     area/data_area.h includes core/points.h; only data_area.cpp reads text/ headers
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
