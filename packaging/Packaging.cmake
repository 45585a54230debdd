# Installing Vorpel as a desktop program, and its Debian package.
#   cmake --install BUILD [--prefix /usr/local]      (DESTDIR is honoured)
#   cmake --build BUILD --target package              (a .deb through CPack)
# Installed: vorpel and vorpel-cli in bin/, the desktop entry, the MIME types
# of QDO objects and QDL libraries, the icon at the hicolor sizes, the
# thumbnailer entry (vorpel-cli render), the man pages and the examples.
# Desktop, MIME and icon caches are refreshed by the triggers of
# desktop-file-utils, shared-mime-info and the icon theme on Debian; the
# package needs no maintainer scripts.
include(GNUInstallDirs)

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS vorpel vorpel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging}/vorpel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/vorpel-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME vorpel.xml)
install(FILES ${packaging}/vorpel.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${packaging}/icons/${size}x${size}/vorpel.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/examples/bare-sphere.qdo ${PROJECT_SOURCE_DIR}/examples/debug.qdo
              ${PROJECT_SOURCE_DIR}/examples/morph.qdo ${PROJECT_SOURCE_DIR}/examples/orb.qdo
              ${PROJECT_SOURCE_DIR}/examples/planet.qdo ${PROJECT_SOURCE_DIR}/examples/rock.qdo
              ${PROJECT_SOURCE_DIR}/examples/terrain.qdo ${PROJECT_SOURCE_DIR}/examples/showcase.qdl
              ${PROJECT_SOURCE_DIR}/examples/showcase.qdl.txt ${PROJECT_SOURCE_DIR}/examples/textures.qdl
              ${PROJECT_SOURCE_DIR}/examples/textures.qdl.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vorpel/examples)

# Man pages and the changelog gzipped as Debian wants them: best level, no
# name or time stamp in the header, so the package is reproducible.
find_program(VORPEL_GZIP gzip REQUIRED)
set(compressed)
foreach(page vorpel vorpel-cli)
  configure_file(${packaging}/man/${page}.1 ${generated}/${page}.1 @ONLY)
  list(APPEND compressed ${page}.1)
endforeach()
configure_file(${packaging}/changelog ${generated}/changelog COPYONLY)
list(APPEND compressed changelog)
set(compressed_outputs)
foreach(file ${compressed})
  add_custom_command(OUTPUT ${generated}/${file}.gz
    COMMAND ${VORPEL_GZIP} -9nkf ${file}
    DEPENDS ${generated}/${file} WORKING_DIRECTORY ${generated})
  list(APPEND compressed_outputs ${generated}/${file}.gz)
endforeach()
add_custom_target(vorpel_packaging_files ALL DEPENDS ${compressed_outputs})
install(FILES ${generated}/vorpel.1.gz ${generated}/vorpel-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/changelog.gz ${packaging}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vorpel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorpel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vorpel developers <vorpel@vorpel.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the binaries do not name: the fonts of the Text operation (Arial,
# Courier and Verdana resolve to them, so textures come out the same) and a
# GL driver for the preview and vorpel-cli render.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libegl-mesa0")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "modeler of small procedural 3D objects for size-limited demos")
# CPack puts the summary on the Description line and indents this text.
set(CPACK_PACKAGE_DESCRIPTION "Vorpel builds small 3D objects as recipes: a mesh stack (a superellipsoid
sphere or a subdivided quad, displaced by procedural textures), render
layers and a procedural texture library. An object is saved as a QDO file
of a few hundred bytes and exported as a C array that a demo rebuilds at
run time; the same recipe always gives the same vertices and pixels.

The package holds the modeler (vorpel) and vorpel-cli, which inspects,
renders and exports objects (OBJ, glTF with the stages as morph targets,
PNG textures, C arrays) without a window.")
include(CPack)
