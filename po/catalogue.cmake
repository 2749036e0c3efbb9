# The translation catalogues, compiled into a table the programs carry: every po/NAME.po is
# checked and compiled by msgfmt, and the compiled catalogues become one C++ table
# (hosts/catalogue/catalogue.h says how the forms are used). Included by the native build and
# the web build alike; ROOT is the source tree, the library is q7_catalogue.
function(q7_catalogue_library ROOT)
    find_program(Q7_MSGFMT msgfmt)
    if(NOT Q7_MSGFMT)
        message(FATAL_ERROR "msgfmt was not found (the game's translations are compiled with "
                            "it): install gettext, as scripts/setup does.")
    endif()
    file(GLOB po_files CONFIGURE_DEPENDS ${ROOT}/po/*.po)
    set(mo_files)
    set(form_arguments)
    foreach(po ${po_files})
        get_filename_component(form ${po} NAME_WE)
        set(mo ${CMAKE_BINARY_DIR}/generated/po/${form}.mo)
        add_custom_command(OUTPUT ${mo}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/po
            COMMAND ${Q7_MSGFMT} --check -o ${mo} ${po}
            DEPENDS ${po}
            COMMENT "Compiling the catalogue ${form}")
        list(APPEND mo_files ${mo})
        list(APPEND form_arguments ${form}=${mo})
    endforeach()
    set(table ${CMAKE_BINARY_DIR}/generated/catalogue_table.cpp)
    add_custom_command(OUTPUT ${table}
        COMMAND Python3::Interpreter ${ROOT}/scripts/make_catalogue_table.py ${table}
                ${form_arguments}
        DEPENDS ${ROOT}/scripts/make_catalogue_table.py ${mo_files}
        COMMENT "Turning the catalogues into the programs' table")
    add_library(q7_catalogue STATIC ${ROOT}/hosts/catalogue/catalogue.cpp
                ${ROOT}/hosts/catalogue/screen_key.cpp ${ROOT}/hosts/catalogue/subtitles.cpp
                ${table})
    target_link_libraries(q7_catalogue PUBLIC q7_platform)
endfunction()
