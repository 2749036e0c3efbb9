# The PC's character generator, generated at build time from the Shinonome 16-dot fonts
# (public domain, Debian's xfonts-shinonome), with the maker's codes beyond JIS X 0208 that
# Shinonome lacks taken from GNU Unifont's Japanese glyphs (SIL OFL 1.1, Debian's unifont), and
# the renderer of the screen's dots over it (console cells in, 640x400 palette dots out;
# standard C++ only), as the native build and the web build both make them. Q7_ROOT is the
# source tree's top.
set(Q7_FONT_DIR /usr/share/fonts/X11/misc CACHE PATH "Folder of the Shinonome 16-dot PCF fonts")
set(Q7_UNIFONT_HEX /usr/share/unifont/unifont_jp.hex CACHE FILEPATH
    "GNU Unifont's Japanese glyphs as a .hex file")
foreach(font shnm8x16r.pcf.gz shnmk16.pcf.gz)
    if(NOT EXISTS ${Q7_FONT_DIR}/${font})
        message(FATAL_ERROR "${Q7_FONT_DIR}/${font} is missing: install xfonts-shinonome "
                            "(scripts/setup does) or set Q7_FONT_DIR")
    endif()
endforeach()
if(NOT EXISTS ${Q7_UNIFONT_HEX})
    message(FATAL_ERROR "${Q7_UNIFONT_HEX} is missing: install unifont (scripts/setup does) "
                        "or set Q7_UNIFONT_HEX")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(font_table ${CMAKE_BINARY_DIR}/generated/font_table.cpp)
add_custom_command(OUTPUT ${font_table}
    COMMAND Python3::Interpreter ${Q7_ROOT}/scripts/make_font_table.py ${Q7_FONT_DIR}
            ${Q7_UNIFONT_HEX} ${Q7_ROOT}/platform/sjis_table.h ${font_table}
    DEPENDS ${Q7_ROOT}/scripts/make_font_table.py ${Q7_FONT_DIR}/shnm8x16r.pcf.gz
            ${Q7_FONT_DIR}/shnmk16.pcf.gz ${Q7_UNIFONT_HEX} ${Q7_ROOT}/platform/sjis_table.h
    COMMENT "Converting the 16-dot fonts into the character generator")
add_library(q7_pixels STATIC ${Q7_ROOT}/hosts/pixels/font.cpp ${Q7_ROOT}/hosts/pixels/pixels.cpp
            ${font_table})
target_link_libraries(q7_pixels PUBLIC q7_platform)
