# What the Windows cross-build (cmake/toolchains/mingw-w64-x86_64.cmake) needs beside the native
# build: GoogleTest built from Debian's source with the cross compiler, the host's header-only Boost,
# Wine as the test runner with a prefix of the build's own, and the tests that only make sense on
# one platform sorted out. Included from the top level only when cross-compiling.

# <windows.h> without its min/max macros and the rarely used parts, in every file alike; and M_PI
# from <cmath> as glibc gives it.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN _USE_MATH_DEFINES)

# GoogleTest: Debian ships its source in /usr/src/googletest; build it with the cross compiler.
set(LOWMOSS_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest source tree for the cross-build")
if(TAMBERLO_TESTS)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    if(NOT EXISTS "${LOWMOSS_GOOGLETEST_SOURCE}/CMakeLists.txt")
      message(FATAL_ERROR "GoogleTest source not found in ${LOWMOSS_GOOGLETEST_SOURCE}: run scripts/install-deps.sh")
    endif()
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    # SYSTEM: its headers' warnings are not ours (CI builds our code with -Werror).
    add_subdirectory("${LOWMOSS_GOOGLETEST_SOURCE}" "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
    foreach(gtest_target IN ITEMS gtest gtest_main gmock gmock_main)
      target_compile_options(${gtest_target} PRIVATE -w)
      if(NOT TARGET GTest::${gtest_target})
        add_library(GTest::${gtest_target} ALIAS ${gtest_target})
      endif()
    endforeach()
  endif()
endif()

# Boost.Lockfree is header-only: the host's headers serve, through a folder that holds nothing but
# them (putting /usr/include itself on the path would let glibc's headers shadow MinGW's).
find_package(Boost QUIET)
if(NOT Boost_FOUND)
  set(boost_headers "/usr/include/boost")
  if(NOT EXISTS "${boost_headers}/lockfree/queue.hpp")
    message(FATAL_ERROR "Boost headers not found in ${boost_headers}: run scripts/install-deps.sh")
  endif()
  set(boost_root "${PROJECT_BINARY_DIR}/cross-boost/include")
  file(MAKE_DIRECTORY "${boost_root}")
  file(CREATE_LINK "${boost_headers}" "${boost_root}/boost" SYMBOLIC)
  add_library(Boost::headers INTERFACE IMPORTED GLOBAL)
  target_include_directories(Boost::headers SYSTEM INTERFACE "${boost_root}")
  # find_package(Boost) in the folders then finds this target through a config of our own.
  set(boost_config "${PROJECT_BINARY_DIR}/cross-boost/cmake")
  file(WRITE "${boost_config}/BoostConfig.cmake"
    "# Written by cmake/WindowsCrossBuild.cmake: the host's header-only Boost for the cross-build.\n"
    "set(Boost_FOUND TRUE)\nset(Boost_INCLUDE_DIRS \"${boost_root}\")\n")
  set(Boost_DIR "${boost_config}" CACHE PATH "Boost headers for the cross-build" FORCE)
endif()

# Every test program runs under Wine in a prefix inside the build folder (made on first use), with
# Wine's own diagnostics off and no Mono/Gecko install prompts.
set(LOWMOSS_WINEPREFIX "${PROJECT_BINARY_DIR}/wine-prefix" CACHE PATH "Wine prefix the test programs run in")
find_program(LOWMOSS_WINE wine)
if(LOWMOSS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    env "WINEPREFIX=${LOWMOSS_WINEPREFIX}" WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=" "${LOWMOSS_WINE}")
endif()

# Tests that drive POSIX-only machinery (fork, rlimits, setenv, spawn, X11, a libsndfile read-back) are
# built but not run here (ctest lists them as disabled); a folder's tests/windows/*_test.cpp are the
# Windows sides' own tests, built only here. lowmoss_tests stays what it is and gains both. A test is
# POSIX-only when its source, or a header of its folder's tests/ it includes, uses such machinery.
set(LOWMOSS_POSIX_ONLY_PATTERN
  "#include <(unistd|spawn|dlfcn|fcntl|pwd|sndfile|sys/[a-z]+)\\.h>|[^_a-zA-Z0-9](setenv|unsetenv|mkdtemp|fork)\\(")

function(lowmoss_posix_only_source source result)
  file(READ "${source}" text)
  set(${result} FALSE PARENT_SCOPE)
  if(text MATCHES "${LOWMOSS_POSIX_ONLY_PATTERN}")
    set(${result} TRUE PARENT_SCOPE)
    return()
  endif()
  string(REGEX MATCHALL "#include \"[^\"]+\"" local_includes "${text}")
  foreach(line IN LISTS local_includes)
    string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" header "${line}")
    set(header_path "${CMAKE_CURRENT_SOURCE_DIR}/tests/${header}")
    if(EXISTS "${header_path}")
      file(READ "${header_path}" header_text)
      if(header_text MATCHES "${LOWMOSS_POSIX_ONLY_PATTERN}")
        set(${result} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
endfunction()

function(lowmoss_tests)
  _lowmoss_tests(${ARGN})
  if(NOT TAMBERLO_TESTS)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp")
  foreach(test_source IN LISTS tests)
    get_filename_component(test_name "${test_source}" NAME_WE)
    lowmoss_posix_only_source("${test_source}" posix_only)
    # Under Wine a test program starts in well under a second: two minutes mean it hangs.
    set_tests_properties(${test_name} PROPERTIES TIMEOUT 120)
    # Window tests drive their windows through the X11 window host.
    if(posix_only OR test_name MATCHES "_window_test$")
      set_target_properties(${test_name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
      set_tests_properties(${test_name} PROPERTIES DISABLED TRUE)
    endif()
  endforeach()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB windows_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/*_test.cpp")
  foreach(test_source IN LISTS windows_tests)
    get_filename_component(test_name "${test_source}" NAME_WE)
    # shell32: CommandLineToArgvW, the reference splitting of a command line.
    lowmoss_test_program(${test_name} SOURCES "${test_source}" LIBS ${ARG_LIBS} shell32)
    # Tests that load the built module find it in the build folder's top.
    if(TARGET Tamberlo)
      add_dependencies(${test_name} Tamberlo)
    endif()
    set_tests_properties(${test_name} PROPERTIES LABELS unit TIMEOUT 120)
  endforeach()
endfunction()
