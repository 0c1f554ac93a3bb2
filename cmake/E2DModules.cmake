# Helpers that keep every subsystem folder's CMakeLists.txt to a few lines.

# e2d_add_module(<target> GLOBS <patterns relative to this folder> DEPS <libs>)
# One static library per subsystem folder. Sources are globbed so that adding
# a class pair needs no edit here. Include paths are the tree roots, so code
# includes "base/Ref.h", "math/Vec2.h", "platform/linux/HeadlessGLContext.h".
function(e2d_add_module target)
  cmake_parse_arguments(M "" "" "GLOBS;DEPS;PRIVATE_DEPS" ${ARGN})
  # The layout tests compare each module's README with this list.
  set_property(GLOBAL APPEND PROPERTY E2D_MODULES "${target}=${CMAKE_CURRENT_SOURCE_DIR}")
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

# e2d_links_target(<target> <library> <out>): <out> is TRUE when <target>
# links <library>, directly or through the libraries it links.
function(e2d_links_target target library out)
  set(queue ${target})
  set(seen)
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue t)
    if(t STREQUAL library)
      set(found TRUE)
      break()
    endif()
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs ${t} ${property})
      if(libs)
        foreach(lib IN LISTS libs)
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
          list(APPEND queue ${lib})
        endforeach()
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# e2d_add_test_suite(<name> DIRS <folders under tests/> DEPS <libs> [SHARDS <n>])
# One GoogleTest executable test_<name> per suite. ctest runs it whole, as one
# process (label "whole"), or in n processes of a GoogleTest shard each when
# the suite is long: the run that shows a test leaning on state another one
# left behind, and the one tools/run-tests.sh makes. With E2D_TEST_PER_CASE
# ctest also lists every test case on its own, without the label "whole".
# Suites named <x>_threaded hold the thread tests (label "threaded", the
# others "unit"); the test script runs them a second time under
# ThreadSanitizer. A ThreadSanitizer build registers and builds by default
# only those, so a plain ctest there runs exactly them; the target
# e2d_threaded_tests builds them all.
function(e2d_add_test_suite name)
  cmake_parse_arguments(T "" "SHARDS" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS T_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp")
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  set(target test_${name})
  add_executable(${target} ${srcs} ${PROJECT_SOURCE_DIR}/tests/SanitizerDefaults.cpp)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/SanitizerDefaults.cpp PROPERTIES
    SKIP_UNITY_BUILD_INCLUSION ON
    COMPILE_DEFINITIONS "E2D_LSAN_SUPPRESSIONS=\"${PROJECT_SOURCE_DIR}/tests/support/lsan.supp\"")
  target_compile_definitions(${target} PRIVATE E2D_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${target} PRIVATE ${T_DEPS} e2d_test_support GTest::gtest_main GTest::gmock)
  # Test sources in unity files twice the libraries' size: each unity file
  # compiles the test framework's and the engine's inline code it uses once,
  # and in test files that is most of the work (two test_2d files as one took
  # a fifth less processor time than apart).
  set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE 32)
  # Programs that draw through the renderer link its built-in GL programs
  # once per process (tests/KeepLinkedPrograms.cpp).
  e2d_links_target(${target} engine_renderer draws)
  if(draws)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/KeepLinkedPrograms.cpp)
  endif()

  if(name MATCHES "_threaded$")
    set(kind threaded)
    if(NOT TARGET e2d_threaded_tests)
      add_custom_target(e2d_threaded_tests)
    endif()
    add_dependencies(e2d_threaded_tests ${target})
  else()
    set(kind unit)
    if(E2D_SANITIZE STREQUAL "thread")
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
      return()
    endif()
  endif()

  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(shard RANGE ${last})
    if(T_SHARDS EQUAL 1)
      set(test_name ${target})
    else()
      set(test_name ${target}/${shard})
    endif()
    add_test(NAME ${test_name} COMMAND ${target} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${test_name} PROPERTIES
      LABELS "${kind};whole"
      TIMEOUT 1800
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()

  if(E2D_TEST_PER_CASE)
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES LABELS ${kind})
  endif()
endfunction()
