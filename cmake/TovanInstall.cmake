# `make install`: the program in bin/, the shipped tree in share/tovan/ (only read by the program once installed),
# and what a desktop needs to offer the program: its entry, its icons, the MIME types of its own files and the
# manual page. The program finds its tree as ../share/tovan beside bin/, so both stay literal.
set(TOVAN_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS tovan RUNTIME DESTINATION bin)
# Empty folders are part of the tree; the placeholder files that keep them in version control are not.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/dist/ DESTINATION share/tovan PATTERN .keep EXCLUDE)
install(FILES ${TOVAN_PACKAGING_DIR}/tovan.desktop DESTINATION share/applications)
install(FILES ${TOVAN_PACKAGING_DIR}/tovan-mime.xml DESTINATION share/mime/packages RENAME tovan.xml)
install(FILES ${TOVAN_PACKAGING_DIR}/tovan.1 DESTINATION share/man/man1)
install(FILES ${TOVAN_PACKAGING_DIR}/tovan.svg DESTINATION share/icons/hicolor/scalable/apps)

# The bitmap sizes are rendered from the drawing at build time.
find_program(TOVAN_RSVG_CONVERT rsvg-convert REQUIRED)
set(TOVAN_ICON_PNGS)
foreach(size 16 24 32 48 64 128 256)
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/tovan.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${TOVAN_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${TOVAN_PACKAGING_DIR}/tovan.svg
    DEPENDS ${TOVAN_PACKAGING_DIR}/tovan.svg
    VERBATIM)
  list(APPEND TOVAN_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tovan_icons ALL DEPENDS ${TOVAN_ICON_PNGS})
