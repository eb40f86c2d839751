# The tests of the Windows build: GoogleTest compiled from Debian's sources with the cross
# compiler, and each test program registered as one CTest test that runs under the emulator
# (Wine): starting Wine once per test case would cost more than the tests themselves.
set(KELVARO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(${KELVARO_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Stands in for GoogleTest's gtest_discover_tests: one test per program, with the properties
# the caller asked for (ENVIRONMENT, TIMEOUT...).
function(gtest_discover_tests target)
  cmake_parse_arguments(arg "" "DISCOVERY_TIMEOUT;TEST_PREFIX;TEST_SUFFIX;WORKING_DIRECTORY"
                        "PROPERTIES;EXTRA_ARGS" ${ARGN})
  add_test(NAME ${target} COMMAND ${target} ${arg_EXTRA_ARGS})
  set_tests_properties(${target} PROPERTIES TIMEOUT 900 ${arg_PROPERTIES})
  kelvaro_wine_test_environment(${target})
endfunction()

# Every test under Wine runs in the build's own Wine prefix, never the user's, with no restart
# and no font cache touched.
function(kelvaro_wine_test_environment test)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
               "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix" "WINEDEBUG=-all"
               "WINEDLLOVERRIDES=mscoree,mshtml=" "KELVARO_NO_RESTART=1")
endfunction()
