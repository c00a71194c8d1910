# Turns resource files into a C++ source that registers their bytes by id.
# Called as: cmake -DOUTPUT=file.cpp -DFUNCTION=name -DRESOURCES="id=path,id=path" -P this
set(body "")
set(calls "")
string(REPLACE "," ";" RESOURCES "${RESOURCES}")
foreach(entry IN LISTS RESOURCES)
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 id)
  list(GET parts 1 path)
  file(READ "${path}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const uint8_t kResource${id}[] = {${bytes}};\n")
  string(APPEND calls "    registerResource(${id}, kResource${id});\n")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from the resource files; do not edit.\n"
"#include <cstdint>\n\n#include \"resource_registry.h\"\n\nnamespace {\n\n${body}\n}  // namespace\n\n"
"void ${FUNCTION}() {\n${calls}}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
