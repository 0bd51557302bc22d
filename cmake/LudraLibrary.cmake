# ludra_library(NAME DEPENDS ...): a subsystem library made of every .cpp file
# in its folder (subfolders included), so adding a file needs no CMake edit.
function(ludra_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(ludra_${name} ${LUDRA_LIBRARY_TYPE} ${sources})
  target_include_directories(ludra_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(ludra_${name} PUBLIC ${ARG_DEPENDS})
  add_library(ludra::${name} ALIAS ludra_${name})
endfunction()

# ludra_tests(FOLDER [NO_SERVICES] [RECURSE] LIBS ...): one GoogleTest program
# per *_test.cpp in the folder (and its subfolders with RECURSE), each linked with the given libraries, the test
# support library and (unless NO_SERVICES: tests below the core library)
# the recording services, which a test installs where it needs them.
function(ludra_tests folder)
  cmake_parse_arguments(ARG "NO_SERVICES;RECURSE" "" "LIBS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  else()
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  endif()
  foreach(test_source IN LISTS tests)
    get_filename_component(base ${test_source} NAME_WE)
    set(target ${folder}_${base})
    add_executable(${target} ${test_source})
    if(NOT ARG_NO_SERVICES)
      # The recorders are installed before the first test.
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/headless_environment.cpp)
      target_link_libraries(${target} PRIVATE ludra_test_services)
    endif()
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} ludra_test_support GTest::gtest GTest::gmock)
    # The tests run with the build tree's resource folder (type declarations,
    # strings, images): building a test alone brings it up to date too.
    add_dependencies(${target} ludra_resources)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
      # One variable only: the discovered tests take ENVIRONMENT's first
      # value. The test main sets where the sources and the build tree are.
      PROPERTIES ENVIRONMENT "LUDRA_RESOURCE_DIR=${LUDRA_RESOURCE_DIR}")
  endforeach()
endfunction()
