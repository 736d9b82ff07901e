# cmake -DOUTPUT=file.cc -DPNGS="a.png;b.png" -P EmbedPngs.cmake
# Writes a C++ source that defines plovik::AppIconPngs() over the bytes of the given PNG
# files, in the order given.
if(NOT OUTPUT OR NOT PNGS)
  message(FATAL_ERROR "EmbedPngs.cmake needs OUTPUT and PNGS")
endif()

set(arrays "")
set(table "")
set(index 0)
foreach(png IN LISTS PNGS)
  file(READ ${png} hex HEX)
  string(LENGTH "${hex}" digits)
  if(digits EQUAL 0)
    message(FATAL_ERROR "${png} is empty")
  endif()
  # Sixteen bytes to a line.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "const unsigned char kImage${index}[] = {\n    ${bytes}\n};\n")
  string(APPEND table "    {kImage${index}, sizeof kImage${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(text "// Generated at build time from the rendered icon images; do not edit.
#include \"app/app_icons.h\"

namespace plovik {
namespace {

${arrays}
const PngImage kImages[] = {
${table}};

}  // namespace

std::span<const PngImage> AppIconPngs() { return kImages; }

}  // namespace plovik
")

# Rewrite only on change, so an unchanged icon does not rebuild the program.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${text}")
