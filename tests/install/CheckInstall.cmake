# Installs the build into a scratch prefix and checks that the desktop finds the program there:
# the launcher entry names the installed program and icon, and the icon is where its theme is.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/fernsby share/applications/fernsby.desktop share/icons/hicolor/scalable/apps/fernsby.svg
             share/fernsby/resources/en.lproj/Localizable.strings)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(STRINGS "${PREFIX}/share/applications/fernsby.desktop" entry)
foreach(line "Exec=fernsby" "Icon=fernsby" "Type=Application" "Name=Fernsby")
  list(FIND entry "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "fernsby.desktop lacks ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
