# Shared settings of our own targets: warnings, sanitizers, and one library per top folder
# built from every source file below it.

function(tessaront_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(TESSARONT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(TESSARONT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# tessaront_include_root(<target> <folder>): makes "<folder>/..." includable for <target> and
# everything that links it, and nothing else of the source tree. The build tree gets a folder per
# target holding one link to <folder>, so a header that reaches into a target it does not link
# fails to compile.
function(tessaront_include_root target folder)
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  target_include_directories(${target} PUBLIC "${root}")
endfunction()

# tessaront_library(<target> <folder> [EXCLUDE <subfolder>...]): a static library of every .cpp
# below <folder> (relative to the source root), leaving out the given subfolders, which are
# targets of their own.
function(tessaront_library target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCLUDE")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  foreach(excluded IN LISTS arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${folder}/${excluded}/")
  endforeach()
  add_library(${target} STATIC ${sources})
  tessaront_include_root(${target} "${folder}")
  tessaront_compile_options(${target})
endfunction()
