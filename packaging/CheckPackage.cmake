cmake_minimum_required(VERSION 3.25)
# Builds the Debian package from the build and checks its control fields and contents.
# Run by ctest: cmake -DBUILD_DIR=... -DWORK_DIR=... -DCPACK=... -DDPKG_DEB=... -P CheckPackage.cmake
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CPACK} -G DEB -B ${WORK_DIR} --config ${BUILD_DIR}/CPackConfig.cmake
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${out}")
endif()
file(GLOB debs ${WORK_DIR}/jexarium_*_*.deb)
list(LENGTH debs n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one jexarium_*.deb, found: ${debs}")
endif()

execute_process(COMMAND ${DPKG_DEB} -f ${debs} Package Depends Section Maintainer OUTPUT_VARIABLE fields RESULT_VARIABLE rc)
message(STATUS "Control fields:\n${fields}")
foreach(want "Package: jexarium" "libqt6widgets6" "libqt6gui6" "libqt6core6" "qt6-qpa-plugins" "fonts-liberation2")
  string(FIND "${fields}" "${want}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the package does not declare \"${want}\"")
  endif()
endforeach()

execute_process(COMMAND ${DPKG_DEB} -c ${debs} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
message(STATUS "Contents:\n${listing}")
foreach(want ./usr/bin/jexdesk ./usr/bin/jexexample ./usr/share/applications/jexarium.desktop
        ./usr/share/applications/jexarium-example.desktop ./usr/share/mime/packages/jexarium.xml
        ./usr/share/icons/hicolor/48x48/apps/jexarium.png ./usr/share/icons/hicolor/scalable/apps/jexarium.svg
        ./usr/share/jexarium/help/index.htm ./usr/share/jexarium/example/Wendrel.jex
        ./usr/share/jexarium/example/Wendrel_Not.dat ./usr/share/jexarium/example/route-card.pdf)
  string(FIND "${listing}" " ${want}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "the package lacks ${want}")
  endif()
endforeach()
# Programs are executable, data is not.
if(NOT listing MATCHES "-rwxr-xr-x [^\n]* \\./usr/bin/jexdesk\n" OR NOT listing MATCHES "-rw-r--r-- [^\n]* \\./usr/share/jexarium/example/Wendrel\\.jex\n")
  message(FATAL_ERROR "wrong permissions in the package")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
