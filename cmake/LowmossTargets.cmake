# Shared conventions for every target of the family: one static library per folder
# (include/ public, src/ private), tests, benchmarks and fuzzers beside it, found by name.

if(WIN32)
  set(LOWMOSS_PLATFORM windows)
else()
  set(LOWMOSS_PLATFORM posix)
endif()

add_library(lowmoss_warnings INTERFACE)
target_compile_options(lowmoss_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(TAMBERLO_WERROR)
  target_compile_options(lowmoss_warnings INTERFACE -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports these from deep inside libstdc++ after inlining (std::string concatenation,
    # replaced global operator new/delete in the allocation-counting tests): shown, never fatal.
    target_compile_options(lowmoss_warnings INTERFACE -Wno-error=restrict -Wno-error=mismatched-new-delete)
  endif()
endif()

if(TAMBERLO_SANITIZE)
  add_compile_options(-fsanitize=${TAMBERLO_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TAMBERLO_SANITIZE})
  if(TAMBERLO_SANITIZE MATCHES "thread")
    # ThreadSanitizer does not model standalone fences; the ring's fence pairs guard atomic cells only,
    # so TSan still checks every plain access around them.
    add_compile_options(-Wno-tsan)
  endif()
  if(TAMBERLO_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=all)
  endif()
endif()

# lowmoss_library(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
# Sources: src/*.cpp plus src/platform/<posix|windows>/*.cpp.
function(lowmoss_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/src/platform/${LOWMOSS_PLATFORM}/*.cpp")
  if(NOT sources)
    # Headers only (or not written yet).
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}/include")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name}
    PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include"
    PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE lowmoss_warnings ${ARG_PRIVATE_DEPS})
endfunction()

# lowmoss_test_program(<name> SOURCES <files>... LIBS <targets>...): one GoogleTest program, registered
# with ctest, with the folder's tests/ and src/ on its include path and the source and build folders
# known to it.
function(lowmoss_test_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE
    "${CMAKE_CURRENT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main lowmoss_warnings)
  target_compile_definitions(${name} PRIVATE
    LOWMOSS_SOURCE_DIR="${PROJECT_SOURCE_DIR}" LOWMOSS_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# lowmoss_tests(LIBS <targets>...)
# One executable per tests/*_test.cpp (so one broken file never hides the others), with
# tests/support/*.cpp linked into each. Labels come from the name:
#   *_concurrency_test  -> "concurrency" (also run under ThreadSanitizer)
#   *_window_test       -> "window" (needs an X display: Xvfb in CI)
function(lowmoss_tests)
  if(NOT TAMBERLO_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp")
  file(GLOB support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp")
  foreach(test_source IN LISTS tests)
    get_filename_component(test_name "${test_source}" NAME_WE)
    lowmoss_test_program(${test_name} SOURCES "${test_source}" ${support} LIBS ${ARG_LIBS})
    set(labels unit)
    if(test_name MATCHES "_concurrency_test$")
      set(labels concurrency)
    elseif(test_name MATCHES "_window_test$")
      set(labels window)
    endif()
    set_tests_properties(${test_name} PROPERTIES LABELS "${labels}" TIMEOUT 600)
    if(labels STREQUAL "window")
      # Window tests read back what the shared X screen shows: one at a time, or they photograph each other.
      set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK x_display)
    endif()
  endforeach()
endfunction()

# lowmoss_benchmarks(LIBS <targets>...): one executable per bench/*_bench.cpp; never a test.
function(lowmoss_benchmarks)
  if(NOT TAMBERLO_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB benches CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bench/*_bench.cpp")
  foreach(bench_source IN LISTS benches)
    get_filename_component(bench_name "${bench_source}" NAME_WE)
    add_executable(${bench_name} "${bench_source}")
    target_include_directories(${bench_name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
    target_link_libraries(${bench_name} PRIVATE ${ARG_LIBS} lowmoss_bench benchmark::benchmark benchmark::benchmark_main lowmoss_warnings)
  endforeach()
endfunction()

# lowmoss_fuzzers(LIBS <targets>...): one libFuzzer executable per fuzz/*_fuzz.cpp, each
# registered as a bounded ctest run (label "fuzz") over the seed corpus in fuzz/corpus/<name>.
# CI runs the targets side by side, a minute each: long enough to get well past the seed inputs.
set(TAMBERLO_FUZZ_SECONDS 60 CACHE STRING "Seconds each fuzzer runs under ctest")
function(lowmoss_fuzzers)
  if(NOT TAMBERLO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB fuzzers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*_fuzz.cpp")
  foreach(fuzz_source IN LISTS fuzzers)
    get_filename_component(fuzz_name "${fuzz_source}" NAME_WE)
    add_executable(${fuzz_name} "${fuzz_source}")
    target_include_directories(${fuzz_name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
    target_compile_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${fuzz_name} PRIVATE ${ARG_LIBS})
    set(corpus_seed "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${fuzz_name}")
    set(corpus_work "${CMAKE_CURRENT_BINARY_DIR}/corpus/${fuzz_name}")
    file(MAKE_DIRECTORY "${corpus_work}")
    set(seed_args)
    if(EXISTS "${corpus_seed}")
      set(seed_args "${corpus_seed}")
    endif()
    add_test(NAME ${fuzz_name}
      COMMAND ${fuzz_name} -max_total_time=${TAMBERLO_FUZZ_SECONDS} -rss_limit_mb=2048
              -timeout=10 "${corpus_work}" ${seed_args})
    set_tests_properties(${fuzz_name} PROPERTIES LABELS fuzz TIMEOUT 900)
  endforeach()
endfunction()
