# Helpers that keep every subsystem folder's CMakeLists.txt to a few lines.

# e2d_add_module(<target> GLOBS <patterns relative to this folder> DEPS <libs>)
# One static library per subsystem folder. Sources are globbed so that adding
# a class pair needs no edit here. Include paths are the tree roots, so code
# includes "base/Ref.h", "math/Vec2.h", "platform/linux/HeadlessGLContext.h".
function(e2d_add_module target)
  cmake_parse_arguments(M "" "" "GLOBS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(srcs)
  foreach(g IN LISTS M_GLOBS)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${g}")
    list(APPEND srcs ${found})
  endforeach()
  list(FILTER srcs INCLUDE REGEX "\\.(c|cc|cpp)$")
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/engine ${PROJECT_SOURCE_DIR}/game)
    target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/engine ${PROJECT_SOURCE_DIR}/game)
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
endfunction()

# e2d_add_test_suite(<name> DIRS <folders under tests/> DEPS <libs>)
# One GoogleTest executable test_<name> per suite; ctest lists every test case.
function(e2d_add_test_suite name)
  cmake_parse_arguments(T "" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS T_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp")
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/SanitizerDefaults.cpp)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/SanitizerDefaults.cpp PROPERTIES
    SKIP_UNITY_BUILD_INCLUSION ON
    COMPILE_DEFINITIONS "E2D_LSAN_SUPPRESSIONS=\"${PROJECT_SOURCE_DIR}/tests/support/lsan.supp\"")
  target_compile_definitions(test_${name} PRIVATE E2D_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} e2d_test_support GTest::gtest_main GTest::gmock)
  # Suites named <x>_threaded hold the thread tests; the test script runs
  # them a second time under ThreadSanitizer by this label.
  set(labels unit)
  if(name MATCHES "_threaded$")
    set(labels threaded)
  endif()
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${labels})
endfunction()
