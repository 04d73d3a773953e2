# Installs the build into a scratch prefix and checks what a desktop needs of
# the window there: the program, its desktop entry, and the icon the entry
# names in the hicolor theme, as a PNG of each size and as an SVG.
# Run with -P and -DBUILD_DIR, -DPREFIX, -DBIN_DIR, -DDATA_DIR, and
# -DVALIDATOR when a desktop-entry validator is there.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "installing into ${PREFIX} failed: ${result}")
endif()

if(NOT EXISTS "${PREFIX}/${BIN_DIR}/vexa-gui")
  message(FATAL_ERROR "vexa-gui is not installed")
endif()
set(entry "${PREFIX}/${DATA_DIR}/applications/vexa-gui.desktop")
if(NOT EXISTS "${entry}")
  message(FATAL_ERROR "the desktop entry is not installed")
endif()
if(VALIDATOR)
  execute_process(COMMAND "${VALIDATOR}" "${entry}" RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT result EQUAL 0 OR NOT said STREQUAL "")
    message(FATAL_ERROR "the desktop entry does not validate: ${said}")
  endif()
endif()

file(STRINGS "${entry}" icon_lines REGEX "^Icon=")
list(LENGTH icon_lines count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the desktop entry has ${count} Icon lines")
endif()
string(REGEX REPLACE "^Icon=" "" icon "${icon_lines}")

set(theme "${PREFIX}/${DATA_DIR}/icons/hicolor")
foreach(size IN ITEMS 16 32 48 64 128 256)
  set(png "${theme}/${size}x${size}/apps/${icon}.png")
  if(NOT EXISTS "${png}")
    message(FATAL_ERROR "no ${size}x${size} icon ${png}")
  endif()
  # The PNG signature, then the IHDR chunk with the width and the height.
  file(READ "${png}" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  string(SUBSTRING "${header}" 32 8 width)
  string(SUBSTRING "${header}" 40 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
    message(FATAL_ERROR "${png} is not a ${size}x${size} PNG (${signature}, ${width}x${height})")
  endif()
endforeach()
file(READ "${theme}/scalable/apps/${icon}.svg" svg)
if(NOT svg MATCHES "<svg ")
  message(FATAL_ERROR "no scalable icon ${icon}.svg")
endif()
