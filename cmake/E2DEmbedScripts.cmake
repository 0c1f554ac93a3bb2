# cmake -DOUTPUT=<file.cpp> -DFUNCTION=<C++ name> -DMODULES=<name=path|...> -P E2DEmbedScripts.cmake
# Writes a source that holds the given script files as byte arrays and a
# function `bool FUNCTION(const char* name, const char** bytes,
# std::size_t* size)` in namespace e2d that finds one by module name.
# The output is rewritten only when its text changes.
string(REPLACE "|" ";" MODULES "${MODULES}")
set(body "")
set(table "")
set(index 0)
foreach(entry IN LISTS MODULES)
  string(FIND "${entry}" "=" eq)
  string(SUBSTRING "${entry}" 0 ${eq} name)
  math(EXPR start "${eq} + 1")
  string(SUBSTRING "${entry}" ${start} -1 path)
  file(READ "${path}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND body "const unsigned char kScript${index}[] = {\n${bytes}};\n")
  string(APPEND table "    {\"${name}\", kScript${index}, sizeof kScript${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
set(text "// Generated at build time from the installed script files; do not edit.
#include <cstddef>
#include <cstring>

namespace e2d {
namespace {
${body}
struct EmbeddedScript {
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
};
const EmbeddedScript kScripts[] = {
${table}};
} // namespace

bool ${FUNCTION}(const char* name, const char** bytes, std::size_t* size)
{
    for (const EmbeddedScript& script : kScripts) {
        if (std::strcmp(script.name, name) == 0) {
            *bytes = reinterpret_cast<const char*>(script.bytes);
            *size = script.size;
            return true;
        }
    }
    return false;
}

} // namespace e2d
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
