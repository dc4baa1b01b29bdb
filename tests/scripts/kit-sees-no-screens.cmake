# The kit's include directories do not reach the screens: a source of the kit that includes a
# screen header does not compile, while one that includes a kit header and one that includes a
# foundation header (below the kit) do, so the refusal is the include root's and not a broken
# compile line.
#   cmake -DCOMPILER=<c++> -DINCLUDES=<directories joined by |> -DWORK=<folder> -P kit-sees-no-screens.cmake
string(REPLACE "|" ";" directories "${INCLUDES}")
set(flags -std=c++20 -fsyntax-only)
foreach(directory IN LISTS directories)
  list(APPEND flags "-I${directory}")
endforeach()
file(MAKE_DIRECTORY "${WORK}")

function(compiles header out)
  string(MAKE_C_IDENTIFIER "${header}" name)
  file(WRITE "${WORK}/${name}.cpp" "#include \"${header}\"\n")
  execute_process(COMMAND "${COMPILER}" ${flags} "${WORK}/${name}.cpp" RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(status EQUAL 0)
    set(${out} yes PARENT_SCOPE)
  else()
    set(${out} "no: ${output}" PARENT_SCOPE)
  endif()
endfunction()

# name, header, whether it must compile
foreach(case IN ITEMS "the kit's own header|TessarontKit/frame/Cancellation.h|yes"
                      "a header below the kit|foundation/Error.h|yes"
                      "a screen header|TessarontScreens/controls/Palette.h|no")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 header)
  list(GET case 2 expected)
  compiles("${header}" result)
  if(expected STREQUAL "yes" AND NOT result STREQUAL "yes")
    message(FATAL_ERROR "${name} (${header}) does not compile with the kit's include directories: ${result}")
  elseif(expected STREQUAL "no" AND NOT result MATCHES "${header}: No such file")
    # Found, whether or not it then compiles (the kit has no Qt to go on with).
    message(FATAL_ERROR "${name} (${header}) is found through the kit's include directories: the kit sees the screens")
  endif()
endforeach()
