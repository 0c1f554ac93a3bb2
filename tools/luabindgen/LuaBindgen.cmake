# e2d_generate_lua_bindings(<target> ENGINE_ROOT <dir> MODULES <dir>
#                           OUTPUT_DIR <dir> INCLUDE_ROOT <dir>
#                           [WRITE_ROOT <name>] [ROOTS <name>=<dir>...]
#                           [HEADER_PREFIX <include path of the outputs>])
# Runs luabindgen.py at build time and compiles what it writes into <target>:
# the modules whose 'root' is WRITE_ROOT (every module without it).
# The outputs are known at configure time (--list-outputs reads only the
# module files); the headers each run read come back through a depfile, so a
# header edit reruns the generator and an unchanged result rebuilds nothing.

# A Python 3 that can import libclang's bindings (Debian python3-clang-14):
# the system interpreter first, since another one on PATH may lack them.
function(_e2d_find_bindgen_python out)
  if(E2D_BINDGEN_PYTHON)
    set(${out} ${E2D_BINDGEN_PYTHON} PARENT_SCOPE)
    return()
  endif()
  find_program(_e2d_system_python python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(_e2d_path_python python3)
  foreach(candidate IN ITEMS ${_e2d_system_python} ${_e2d_path_python})
    execute_process(COMMAND ${candidate} -c "import clang.cindex"
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
      set(E2D_BINDGEN_PYTHON ${candidate} CACHE FILEPATH "Python 3 with the libclang bindings (luabindgen)")
      set(${out} ${candidate} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "luabindgen needs Python 3 with the libclang bindings: "
                      "install python3-clang-14 and libclang-14-dev (tools/install-deps.sh)")
endfunction()

function(e2d_generate_lua_bindings target)
  cmake_parse_arguments(G "" "ENGINE_ROOT;MODULES;OUTPUT_DIR;INCLUDE_ROOT;WRITE_ROOT;HEADER_PREFIX" "ROOTS" ${ARGN})
  _e2d_find_bindgen_python(python)
  set(tool ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/luabindgen.py)
  file(GLOB module_files CONFIGURE_DEPENDS ${G_MODULES}/*.toml)
  file(GLOB tool_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/*.py)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${module_files})

  set(command ${python} ${tool} --engine-root ${G_ENGINE_ROOT} --modules ${G_MODULES} --out ${G_OUTPUT_DIR})
  foreach(root IN LISTS G_ROOTS)
    list(APPEND command --root ${root})
  endforeach()
  if(G_WRITE_ROOT)
    list(APPEND command --write-root ${G_WRITE_ROOT})
  endif()
  if(G_HEADER_PREFIX)
    list(APPEND command --header-prefix ${G_HEADER_PREFIX})
  endif()
  execute_process(COMMAND ${command} --list-outputs
                  OUTPUT_VARIABLE outputs ERROR_VARIABLE error RESULT_VARIABLE rc
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${error}")
  endif()

  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${command} --depfile ${G_OUTPUT_DIR}/luabindgen.d --quiet
    DEPFILE ${G_OUTPUT_DIR}/luabindgen.d
    DEPENDS ${module_files} ${tool_files}
    COMMENT "Generating the script bindings (tools/luabindgen)"
    VERBATIM)

  set(sources ${outputs})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  # Large and many: kept out of unity batches so they compile in parallel.
  set_source_files_properties(${sources} PROPERTIES GENERATED ON SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE ${sources})
  target_include_directories(${target} PUBLIC ${G_INCLUDE_ROOT})
endfunction()
