# The exes' resources on Windows: version numbers from project(VERSION), and the icon and the
enable_language(RC)
# banner made from the art under resources/ (icotool and ImageMagick's convert).
set(tessera_art ${PROJECT_BINARY_DIR}/generated/resources/windows)
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/VersionNumbers.h.in
               ${tessera_art}/VersionNumbers.h @ONLY)
find_program(TESSERA_ICOTOOL icotool REQUIRED)
find_program(TESSERA_CONVERT convert REQUIRED)

set(tessera_icon_sizes 16 24 32 48 64 128)
set(tessera_icon_pngs "")
foreach(size IN LISTS tessera_icon_sizes)
  list(APPEND tessera_icon_pngs ${PROJECT_SOURCE_DIR}/resources/icons/tessera-${size}.png)
endforeach()
set(tessera_icon_large ${PROJECT_SOURCE_DIR}/resources/icons/tessera-256.png)
add_custom_command(OUTPUT ${tessera_art}/tessera.ico
  COMMAND ${TESSERA_ICOTOOL} -c -o ${tessera_art}/tessera.ico ${tessera_icon_pngs}
          --raw=${tessera_icon_large}
  DEPENDS ${tessera_icon_pngs} ${tessera_icon_large}
  COMMENT "Making the icon of tessera.exe" VERBATIM)
# The banner's left part (squares and name) at the template's 364 x 57 dialog units, 96 DPI.
add_custom_command(OUTPUT ${tessera_art}/banner.bmp
  COMMAND ${TESSERA_CONVERT} ${PROJECT_SOURCE_DIR}/resources/banner.png -crop 622x106+0+0 +repage
          -resize 546x93! -background "#2b4360" -alpha remove -type TrueColor
          BMP3:${tessera_art}/banner.bmp
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/banner.png
  COMMENT "Making the banner of tessera.exe" VERBATIM)

add_custom_target(tessera_windows_art DEPENDS ${tessera_art}/tessera.ico ${tessera_art}/banner.bmp)

# Adds the resource script `rc` to `target`, with what it reads.
function(tessera_windows_resources target rc)
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} tessera_windows_art)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated
                             ${PROJECT_SOURCE_DIR}/resources/windows ${tessera_art})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
    "${tessera_art}/tessera.ico;${tessera_art}/banner.bmp;${PROJECT_SOURCE_DIR}/resources/windows/VersionInfo.rc;${PROJECT_SOURCE_DIR}/resources/windows/tessera.exe.manifest;${PROJECT_SOURCE_DIR}/resources/windows/tessera-cli.exe.manifest;${PROJECT_SOURCE_DIR}/resources/ResourceIds.h")
endfunction()
