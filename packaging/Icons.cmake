# The program's icon: data/plovik.svg rendered to PNG at every size with rsvg-convert,
# and the PNGs embedded as C++ arrays so the window carries the whole set.
#
# Include from the directory that builds the program. It leaves:
#   PLOVIK_ICON_SIZES   the pixel sizes, smallest first
#   PLOVIK_ICON_SOURCE  the generated C++ source defining AppIconPngs()
# and records each PNG in the global property PLOVIK_ICON_PNGS for the install rules.
include_guard(GLOBAL)

find_program(PLOVIK_RSVG_CONVERT rsvg-convert REQUIRED)

set(PLOVIK_ICON_SIZES 16 22 24 32 48 64 128 256)
set(PLOVIK_ICON_SVG ${PROJECT_SOURCE_DIR}/data/plovik.svg)
set(PLOVIK_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
set(PLOVIK_ICON_SOURCE ${PROJECT_BINARY_DIR}/generated/app_icon_data.cc)

set(_plovik_icon_pngs)
foreach(size IN LISTS PLOVIK_ICON_SIZES)
  set(png ${PLOVIK_ICON_DIR}/plovik-${size}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PLOVIK_ICON_DIR}
    COMMAND ${PLOVIK_RSVG_CONVERT} --width=${size} --height=${size} --format=png
            --output=${png} ${PLOVIK_ICON_SVG}
    DEPENDS ${PLOVIK_ICON_SVG}
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  list(APPEND _plovik_icon_pngs ${png})
endforeach()
set_property(GLOBAL PROPERTY PLOVIK_ICON_PNGS ${_plovik_icon_pngs})

add_custom_command(
  OUTPUT ${PLOVIK_ICON_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${PLOVIK_ICON_SOURCE} "-DPNGS=${_plovik_icon_pngs}"
          -P ${CMAKE_CURRENT_LIST_DIR}/EmbedPngs.cmake
  DEPENDS ${_plovik_icon_pngs} ${CMAKE_CURRENT_LIST_DIR}/EmbedPngs.cmake
  COMMENT "Embedding the icon images"
  VERBATIM)
