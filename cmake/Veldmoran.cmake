# Shared build helpers for every folder.

# veld_add_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One static library per folder; its headers are included as "<folder>/header.h"
# from the repository root.
# NOT_IN_APP keeps a library out of the veldmoran executable (Runbench's own).
function(veld_add_library name)
  cmake_parse_arguments(ARG "NOT_IN_APP" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  if(NOT ARG_NOT_IN_APP)
    set_property(GLOBAL APPEND PROPERTY VELD_APP_LIBS ${name})
  endif()
endfunction()

# veld_add_test(<name> SOURCES ... [LIBS ...])
# A GoogleTest program run headless (offscreen) under CTest. Tests get the source
# appdata folder as VELD_SOURCE_APPDATA and a scratch folder under the build tree.
function(veld_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE veld_test_support ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
      VELD_SOURCE_APPDATA="${PROJECT_SOURCE_DIR}/appdata/"
      VELD_TEST_SCRATCH="${CMAKE_BINARY_DIR}/test-scratch/${name}/")
  gtest_discover_tests(${name}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 60)
endfunction()
