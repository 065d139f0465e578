# What `cmake --install` puts under a prefix (make install PREFIX=...):
#   bin/                 mavo2qx, mavo2qx-cli, the drawing tools (and the editors' jump helper when the
#                        Windows build made it)
#   lib/                 libzekengine.so and libmavogdi.so (each as .so.<version>, its SONAME .so.<major>
#                        and the .so that links take), pkgconfig/zekengine.pc
#   include/             zekengine.h, the drawing library's interface, self-contained, and mavogdi.h, the
#                        pictures to render into
#   share/mavo2qx/       the data folder with the generated project templates, as the build tree has it
#   share/applications/  the dialog's desktop entry; share/icons/hicolor/ its icon
#   share/doc/mavo2qx/   README.md, which mavo2qx-cli --help names for the counts of a conversion
# install_manifest.txt in the build tree lists every file installed; `make uninstall` (the target uninstall)
# removes those files again, and the folders of the product's own that are empty then.
# The installed programs find the libraries through their run path ($ORIGIN/../lib) and the data folder at
# <program>/../share/mavo2qx, whatever the working folder. Nothing of the source or build tree is needed.
if(WIN32)
    return()
endif()

# What is installed from this tree's own targets; `make install` builds these and nothing else of the tree
# (the target mavo_installed), not its tests and benchmarks.
set(MAVO_INSTALLED_TARGETS zekengine mavogdi)
foreach(program IN ITEMS mavo2qx mavo2qx-cli zek-render zek-dump gdi-replay)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION bin)
        list(APPEND MAVO_INSTALLED_TARGETS ${program})
    endif()
endforeach()
install(TARGETS zekengine mavogdi LIBRARY DESTINATION lib)
if(DEFINED MAVO_MINGW_BIN)
    install(PROGRAMS "${MAVO_MINGW_BIN}/mavo2qx-jump.exe" DESTINATION bin OPTIONAL)
endif()

install(FILES "${PROJECT_SOURCE_DIR}/src/zekengine/views/include/zekengine.h"
              "${PROJECT_SOURCE_DIR}/src/platform/gdi/include/mavogdi.h" DESTINATION include)
install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION share/doc/mavo2qx)
# The pkg-config file names the prefix it is installed under, known only when the install runs (make install
# PREFIX=...): a program linked through it records PREFIX/lib itself as its run path.
install(CODE "
    get_filename_component(MAVO_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
    set(PROJECT_VERSION \"${PROJECT_VERSION}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/cmake/zekengine.pc.in\" \"${PROJECT_BINARY_DIR}/zekengine.pc\" @ONLY)")
install(FILES "${PROJECT_BINARY_DIR}/zekengine.pc" DESTINATION lib/pkgconfig)

if(TARGET mavo2qx_data)
    install(DIRECTORY "${MAVO_SHARE_DIR}/" DESTINATION share/mavo2qx)
    list(APPEND MAVO_INSTALLED_TARGETS mavo2qx_data)
endif()
if(TARGET mavo2qx)
    set(gui_share "${PROJECT_SOURCE_DIR}/src/mavo2qx/app/gui/share")
    install(FILES "${gui_share}/mavo2qx.desktop" DESTINATION share/applications)
    install(FILES "${gui_share}/mavo2qx.svg" DESTINATION share/icons/hicolor/scalable/apps)
    install(FILES "${gui_share}/mavo2qx.png" DESTINATION share/icons/hicolor/256x256/apps)
endif()

add_custom_target(mavo_installed)
add_dependencies(mavo_installed ${MAVO_INSTALLED_TARGETS})

add_custom_target(uninstall
    COMMAND "${CMAKE_COMMAND}" -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
            -P "${PROJECT_SOURCE_DIR}/cmake/MavoUninstall.cmake"
    COMMENT "Removing what the last cmake --install of this tree installed"
    VERBATIM)
