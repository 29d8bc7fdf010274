# The sources follow the house style of .clang-format: run as a test, it names every file that
# clang-format would change. Run as: cmake -DROOT=<repo> -DCLANG_FORMAT=<program> -P CheckFormat.cmake
set(folders Classes engine harness desktop web jni tools art bench tests)
set(sources "")
foreach(folder ${folders})
  file(GLOB_RECURSE found "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.inc")
  list(APPEND sources ${found})
endforeach()
list(FILTER sources EXCLUDE REGEX "/tests/fixtures/|/node_modules/")
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${sources}
  WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE result ERROR_VARIABLE report)
if(NOT result EQUAL 0)
  string(REGEX MATCHALL "[^\n]*: error: code should be clang-formatted" lines "${report}")
  list(TRANSFORM lines REPLACE ":[0-9]+:[0-9]+: error: code should be clang-formatted" "")
  list(REMOVE_DUPLICATES lines)
  list(JOIN lines "\n  " text)
  message(FATAL_ERROR "not in the house style (clang-format -i fixes them):\n  ${text}")
endif()
