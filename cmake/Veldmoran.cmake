# Shared build helpers for every folder.
#
# Each subsystem folder is two static libraries:
#   <folder>     its models (records, rules, parsers, dispatcher): *.cpp/*.h in the
#                folder itself. They link no Qt Widgets, so a widget header
#                cannot creep into a model.
#   <folder>_ui  its windows: *.cpp/*.h in <folder>/ui/, with Qt Widgets.
# Model libraries may call each other freely; the executables and tests link them
# as one group (veld_models), so their order does not matter.

function(veld_folder name)
  file(GLOB model_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(model_sources)
    add_library(${name} STATIC ${model_sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC platform richtext interpreter Qt6::Core Qt6::Gui Qt6::Sql Qt6::Network)
    target_compile_options(${name} PRIVATE -Wall -Wextra)
    set_property(GLOBAL APPEND PROPERTY VELD_MODEL_LIBS ${name})
  endif()
  file(GLOB ui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
  if(ui_sources)
    add_library(${name}_ui STATIC ${ui_sources})
    target_include_directories(${name}_ui PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_ui PUBLIC veld_models platform_widgets Qt6::Widgets Qt6::Multimedia)
    target_compile_options(${name}_ui PRIVATE -Wall -Wextra)
    set_property(GLOBAL APPEND PROPERTY VELD_UI_LIBS ${name}_ui)
  endif()
endfunction()

# Called once after every folder is added: veld_models links every model library
# as one group, veld_ui every window library (and the models).
function(veld_link_groups)
  get_property(models GLOBAL PROPERTY VELD_MODEL_LIBS)
  get_property(uis GLOBAL PROPERTY VELD_UI_LIBS)
  add_library(veld_models INTERFACE)
  if(models)
    list(JOIN models "," joined)
    target_link_libraries(veld_models INTERFACE "$<LINK_GROUP:RESCAN,${joined}>")
  endif()
  target_link_libraries(veld_models INTERFACE platform richtext interpreter)
  add_library(veld_ui INTERFACE)
  if(uis)
    list(JOIN uis "," joined)
    target_link_libraries(veld_ui INTERFACE "$<LINK_GROUP:RESCAN,${joined}>")
  endif()
  target_link_libraries(veld_ui INTERFACE veld_models platform_widgets Qt6::Widgets Qt6::Multimedia)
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
  if(VELD_TEST_SHARDS GREATER 0)
    # Each case in a process of its own costs a program start per case, which the
    # sanitizers make slow; the CI build runs each program in a few shards instead.
    math(EXPR last "${VELD_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}.shard${shard} COMMAND ${name})
      set_tests_properties(${name}.shard${shard} PROPERTIES
          ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${VELD_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}"
          TIMEOUT 1500)
    endforeach()
  else()
    gtest_discover_tests(${name}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# veld_folder_tests(<folder>): one test program per folder from every *_test.cpp
# in the current tests folder (and its ui/ folder), linked with the whole program.
function(veld_folder_tests folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp)
  if(sources)
    string(REPLACE "/" "_" test_name "test_${folder}")
    veld_add_test(${test_name} SOURCES ${sources} LIBS veld_ui)
  endif()
endfunction()

# veld_platform_library(<name> LIBS ...): a platform stand-in library from the
# *.cpp/*.h of the current folder; an interface library while it has none yet.
function(veld_platform_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    target_compile_options(${name} PRIVATE -Wall -Wextra)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()
