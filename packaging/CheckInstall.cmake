cmake_minimum_required(VERSION 3.25)
# Installs the build into a fresh prefix and checks what landed: the programs, help, example,
# icons, desktop entries and MIME type, and that the validators accept the installed files.
# Run by ctest: cmake -DBUILD_DIR=... -DWORK_DIR=... -DVALIDATE=... -DXMLLINT=... -P CheckInstall.cmake
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

file(GLOB_RECURSE landed RELATIVE ${prefix} ${prefix}/*)
list(SORT landed)
list(JOIN landed "\n  " listing)
message(STATUS "Installed:\n  ${listing}")

set(expected
  bin/jexdesk
  bin/jexexample
  share/jexarium/help/index.htm
  share/jexarium/help/html/about.htm
  share/jexarium/example/Wendrel.jex
  share/jexarium/example/Wendrel_Sht.dat
  share/jexarium/example/Wendrel_Not.dat
  share/jexarium/example/Wendrel_Rel.dat
  share/jexarium/example/Wendrel_Pos.dat
  share/jexarium/example/Wendrel_Att.dat
  share/jexarium/example/Wendrel_Lnk.dat
  share/jexarium/example/fells-map.png
  share/jexarium/example/route-card.pdf
  share/applications/jexarium.desktop
  share/applications/jexarium-example.desktop
  share/mime/packages/jexarium.xml
  share/icons/hicolor/scalable/apps/jexarium.svg
  share/icons/hicolor/scalable/mimetypes/application-x-jexarium-project.svg)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/jexarium.png)
endforeach()
set(missing "")
foreach(f ${expected})
  if(NOT f IN_LIST landed)
    list(APPEND missing ${f})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Not installed: ${missing}")
endif()

# Nothing of the build or the tests goes along, and nothing lands outside the usual places.
foreach(f ${landed})
  if(NOT f MATCHES "^(bin/(jexdesk|jexexample)|share/(jexarium|applications|mime/packages|icons/hicolor)/.*)$")
    message(FATAL_ERROR "Unexpected file installed: ${f}")
  endif()
endforeach()

# Each PNG icon is a real picture of its size: a PNG header with the width and height.
foreach(size 16 48 256)
  file(READ ${prefix}/share/icons/hicolor/${size}x${size}/apps/jexarium.png head LIMIT 24 HEX)
  math(EXPR want "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${want}" 2 -1 want)
  string(LENGTH "${want}" n)
  math(EXPR pad "8 - ${n}")
  string(REPEAT "0" ${pad} zeros)
  set(dim "${zeros}${want}")
  if(NOT head MATCHES "^89504e470d0a1a0a0000000d49484452${dim}${dim}$")
    message(FATAL_ERROR "Icon ${size}x${size} is not a ${size} x ${size} PNG: ${head}")
  endif()
endforeach()

if(NOT VALIDATE OR NOT XMLLINT)
  message(FATAL_ERROR "desktop-file-validate and xmllint are needed (scripts/setup.sh installs them)")
endif()
foreach(entry jexarium jexarium-example)
  execute_process(COMMAND ${VALIDATE} ${prefix}/share/applications/${entry}.desktop
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate ${entry}.desktop: ${out}")
  endif()
endforeach()
execute_process(COMMAND ${XMLLINT} --noout ${prefix}/share/mime/packages/jexarium.xml
                        ${prefix}/share/icons/hicolor/scalable/apps/jexarium.svg
                RESULT_VARIABLE rc ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "xmllint: ${out}")
endif()

# The entries start the installed programs and open projects of the MIME type.
file(READ ${prefix}/share/applications/jexarium.desktop desk)
foreach(line "Exec=jexdesk %f" "MimeType=application/x-jexarium-project;" "Icon=jexarium")
  string(FIND "${desk}" "${line}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "jexarium.desktop lacks \"${line}\"")
  endif()
endforeach()
file(READ ${prefix}/share/mime/packages/jexarium.xml mime)
if(NOT mime MATCHES "type=\"application/x-jexarium-project\"" OR NOT mime MATCHES "<glob pattern=\"\\*\\.jex\"/>")
  message(FATAL_ERROR "jexarium.xml does not map *.jex to application/x-jexarium-project")
endif()

# No path of the build tree is baked into the installed programs.
foreach(program jexdesk jexexample)
  file(STRINGS ${prefix}/bin/${program} hits REGEX "${BUILD_DIR}/share")
  if(hits)
    message(FATAL_ERROR "${program} names the build tree: ${hits}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
