# Shared build settings and the helpers every component uses to declare its targets.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

add_library(vesko_options INTERFACE)
target_include_directories(vesko_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
target_compile_options(vesko_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter
  $<$<BOOL:${VESKO_WERROR}>:-Werror>)
target_link_libraries(vesko_options INTERFACE Threads::Threads ${CMAKE_DL_LIBS})

# Under libFuzzer (the asan preset) every library carries the coverage marks libFuzzer steers by,
# so a fuzz target explores the code it calls, not only its own file.
if(VESKO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# A sanitizer's report names functions, files and lines: line tables are all the debug information
# it reads, and the fuller kind costs compile and link time on every file.
if(VESKO_SANITIZE)
  add_compile_options(-fsanitize=${VESKO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1)
  add_link_options(-fsanitize=${VESKO_SANITIZE})
endif()

function(vesko_wanted folder result)
  if(NOT VESKO_ONLY OR folder IN_LIST VESKO_ONLY)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

find_package(GTest REQUIRED)
include(GoogleTest)

# vesko_test(NAME SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest program, registered with CTest case by case.
function(vesko_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(VESKO_SANITIZE MATCHES "thread")
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/ThreadSanitizerSuppressions.cpp)
  endif()
  target_link_libraries(${name} PRIVATE vesko_options ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # A test's own code is checks and waits on the code under test, which keeps its build's
  # optimisation: optimising the tests' GoogleTest expansions buys no run time worth the third of
  # their compile time it costs, and they are most of every build.
  set(test_options $<$<CONFIG:RelWithDebInfo>:-Og> $<$<CONFIG:Debug>:-O0>)
  # The fuzz targets steer by the coverage marks of the code they call; a test program's own
  # checks are never fuzzed, and the marks only slow their compiling and running.
  if(VESKO_FUZZ)
    list(APPEND test_options -fno-sanitize=fuzzer-no-link)
  endif()
  target_compile_options(${name} PRIVATE ${test_options})
  # GoogleTest's header is a third of what a test file costs to compile: it is parsed once per
  # build, with the tests' own options, and every test file starts from that.
  if(NOT TARGET vesko_test_header)
    add_library(vesko_test_header OBJECT ${PROJECT_SOURCE_DIR}/tests/support/GoogleTestHeader.cpp)
    target_link_libraries(vesko_test_header PRIVATE vesko_options GTest::gtest)
    # Built as the test programs are: position independent as an executable, not as a library.
    set_target_properties(vesko_test_header PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(vesko_test_header PRIVATE ${test_options}
                           $<$<BOOL:${CMAKE_POSITION_INDEPENDENT_CODE}>:-fPIE>)
    target_precompile_headers(vesko_test_header PRIVATE <gtest/gtest.h>)
  endif()
  target_precompile_headers(${name} REUSE_FROM vesko_test_header)
  set(properties ENVIRONMENT "VESKO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(T_LABELS)
    # The discovery script splits list-valued properties, so several labels travel as one
    # comma-joined label; `ctest -L` matches by regular expression, so `-L threads` still finds it.
    string(JOIN "," label ${T_LABELS})
    list(APPEND properties LABELS "${label}")
  endif()
  # The thread sanitizer build runs only these, so it builds only these ("threaded_tests").
  if("threads" IN_LIST T_LABELS)
    if(NOT TARGET threaded_tests)
      add_custom_target(threaded_tests)
    endif()
    add_dependencies(threaded_tests ${name})
  endif()
  # Each case with real windows starts an X server of its own (tests/gl/OGLTestXServer.h) when it
  # finds no display: focus, pointer and synthetic input never cross between cases, so they run
  # side by side like any other test.
  if("gui" IN_LIST T_LABELS)
    list(APPEND properties ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
  endif()
  gtest_discover_tests(${name} PROPERTIES ${properties} DISCOVERY_TIMEOUT 60)
endfunction()

# vesko_bench(NAME SOURCES ... LIBS ...): a Google Benchmark program, never run by CTest.
function(vesko_bench name)
  if(NOT VESKO_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE vesko_options ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# vesko_fuzz(NAME SOURCES ... LIBS ... [CORPUS dir]): a libFuzzer target exposing
# LLVMFuzzerTestOneInput, registered as a test that replays its seed corpus, so every build
# exercises every reader of outside input. With VESKO_FUZZ it links libFuzzer, which replays
# the corpus (and fuzzes from it under scripts/fuzz); otherwise it links a small driver that
# replays the corpus and a fixed set of mutations.
function(vesko_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  # What every target shares is compiled once, not once per target.
  if(NOT TARGET vesko_fuzz_support)
    add_library(vesko_fuzz_support OBJECT ${PROJECT_SOURCE_DIR}/fuzz/quiet_log.cpp)
    target_link_libraries(vesko_fuzz_support PRIVATE vesko_options PKV)
    if(NOT VESKO_FUZZ)
      add_library(vesko_fuzz_replay OBJECT ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
      target_link_libraries(vesko_fuzz_replay PRIVATE vesko_options)
    endif()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE vesko_options PKV ${F_LIBS} vesko_fuzz_support)
  set(corpus ${F_CORPUS})
  if(NOT corpus)
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  endif()
  if(VESKO_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_test(NAME fuzz.${name} COMMAND ${name} -runs=0 ${corpus})
  else()
    target_link_libraries(${name} PRIVATE vesko_fuzz_replay)
    add_test(NAME fuzz.${name} COMMAND ${name} ${corpus})
  endif()
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
endfunction()
