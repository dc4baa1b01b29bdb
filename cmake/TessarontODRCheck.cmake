# The check that no two types of one name differ: every object is compiled for link-time
# optimisation, and the link, which then sees every type of the program at once, fails on a
# mismatch (-Werror=odr). Without it the linker silently keeps one of two inline functions of one
# name, e.g. one destructor for two layouts. Included by the top CMakeLists.txt and by the planted
# project of its test (tests/scripts/odr-planted).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "The ODR check needs g++ (its link-time -Wodr).")
endif()
set(TESSARONT_LTO_JOBS "auto" CACHE STRING "Parallel jobs of the link-time optimisation (a number, or auto)")
add_compile_options(-flto=${TESSARONT_LTO_JOBS} -fno-fat-lto-objects -Wodr -Werror=odr)
add_link_options(-flto=${TESSARONT_LTO_JOBS} -Wodr -Werror=odr)
# Archives of objects that hold only the compiler's intermediate code need its plugin.
set(CMAKE_AR "${CMAKE_CXX_COMPILER_AR}")
set(CMAKE_RANLIB "${CMAKE_CXX_COMPILER_RANLIB}")
