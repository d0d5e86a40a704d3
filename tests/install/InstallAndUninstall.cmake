cmake_minimum_required(VERSION 3.25)
# Installs everything into a scratch root (as `cmake --install` would into /), checks what a user
# gets and that the installed programs find their parts where they were put, then uninstalls and
# checks that nothing of it is left. Called with BUILD, SOURCE, ROOT, PREFIX and AUTOSTART_DIR.
set(manifest ${BUILD}/install_manifest.txt)
set(kept ${ROOT}.manifest)
file(REMOVE_RECURSE ${ROOT})
# The build's own manifest names a real install's files, which its uninstall needs: keep it.
if(EXISTS ${manifest})
  file(RENAME ${manifest} ${kept})
endif()

function(fail text)
  if(EXISTS ${kept})
    file(RENAME ${kept} ${manifest})
  endif()
  message(FATAL_ERROR "${text}")
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    fail("${ARGN} failed (${status}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} -E env DESTDIR=${ROOT} ${CMAKE_COMMAND} --install ${BUILD})

# What the user gets, each with the mode it must have.
set(p ${ROOT}${PREFIX})
set(expected
  "${p}/bin/sentora|-rwxr-xr-x"
  "${p}/sbin/tolva-filter|-rwxr-xr-x"
  "${p}/bin/tolva-browser-host|-rwxr-xr-x"
  "${p}/lib/systemd/system/tolva-filter.service|-rw-r--r--"
  "${p}/lib/sysusers.d/tolva.conf|-rw-r--r--"
  "${p}/lib/tmpfiles.d/tolva.conf|-rw-r--r--"
  "${p}/share/applications/sentora.desktop|-rw-r--r--"
  "${ROOT}${AUTOSTART_DIR}/sentora.desktop|-rw-r--r--"
  "${p}/share/mime/packages/sentora-rules.xml|-rw-r--r--"
  "${p}/share/icons/hicolor/scalable/apps/sentora.svg|-rw-r--r--"
  "${p}/lib/tolva/vec0.so|-rw-r--r--"
  "${p}/share/tolva/TolvaCore/categories.json|-rw-r--r--"
  "${p}/share/tolva/TolvaCore/oui-vendors.lzfse|-rw-r--r--")
foreach(entry IN LISTS expected)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 file)
  list(GET entry 1 mode)
  if(NOT EXISTS ${file})
    fail("the install lacks ${file}")
  endif()
  run(stat -c %A ${file})
  string(STRIP "${output}" found)
  if(NOT found STREQUAL mode)
    fail("${file} has the mode ${found}, not ${mode}")
  endif()
endforeach()

# Nobody but root may change what root runs, and nothing runs with other powers.
run(find ${ROOT} ( -perm /022 -o -perm /6000 ) -print)
if(NOT output STREQUAL "")
  fail("writable by others or set-id:\n${output}")
endif()

file(READ ${p}/lib/systemd/system/tolva-filter.service unit)
if(NOT unit MATCHES "\nExecStart=${PREFIX}/sbin/tolva-filter\n")
  fail("the unit does not start ${PREFIX}/sbin/tolva-filter")
endif()
file(READ ${ROOT}${AUTOSTART_DIR}/sentora.desktop autostart)
if(NOT autostart MATCHES "\nExec=${PREFIX}/bin/sentora\n")
  fail("the autostart entry does not start ${PREFIX}/bin/sentora:\n${autostart}")
endif()
find_program(validate desktop-file-validate)
if(validate)
  run(${validate} ${p}/share/applications/sentora.desktop ${ROOT}${AUTOSTART_DIR}/sentora.desktop)
endif()

# The installed daemon opens its database (with the vector extension from lib/tolva) and loads
# its rules; it runs until it is stopped.
file(MAKE_DIRECTORY ${ROOT}/group)
run(${CMAKE_CURRENT_LIST_DIR}/started-filter.sh ${ROOT}/group ${p}/sbin/tolva-filter)
if(NOT output MATCHES "loaded 0 rules")
  fail("the installed filter did not load its rules:\n${output}")
endif()
file(REMOVE_RECURSE ${ROOT}/group)

# A package's scripts then make the group and the shared folders from the two entries; their
# owners can only be set by root.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  run(systemd-sysusers --root=${ROOT} tolva.conf)
  run(systemd-tmpfiles --root=${ROOT} --create tolva.conf)
  file(STRINGS ${ROOT}/etc/group group REGEX "^tolva:")
  string(REGEX REPLACE "^tolva:x:([0-9]+):.*" "\\1" gid "${group}")
  foreach(entry IN ITEMS "/var/lib/tolva|drwxrws--- 0 ${gid}" "/run/tolva|drwxr-x--- 0 ${gid}")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 folder)
    list(GET entry 1 wanted)
    run(stat -c "%A %u %g" ${ROOT}${folder})
    string(STRIP "${output}" found)
    if(NOT found STREQUAL wanted)
      fail("${folder} is ${found}, not ${wanted}")
    endif()
  endforeach()
  file(REMOVE_RECURSE ${ROOT}/etc ${ROOT}/var ${ROOT}/run)
else()
  message(STATUS "not root: the group's folders are not made")
endif()

# The desktop learns the rule files' type from the installed entry.
run(${CMAKE_COMMAND} -DCMAKE_INSTALL_PREFIX=${p} -P ${SOURCE}/cmake/RefreshDesktop.cmake)
file(WRITE ${ROOT}/rules.snra "allow curl\n")
run(${CMAKE_COMMAND} -E env XDG_DATA_DIRS=${p}/share:/usr/share XDG_DATA_HOME=${ROOT}/nowhere xdg-mime query filetype ${ROOT}/rules.snra)
string(STRIP "${output}" type)
if(NOT type STREQUAL "application/x-sentora-rules")
  fail("a rules file reads as ${type}")
endif()
file(REMOVE ${ROOT}/rules.snra)

run(${CMAKE_COMMAND} -E env DESTDIR=${ROOT} ${CMAKE_COMMAND} -P ${BUILD}/cmake_uninstall.cmake)
run(${CMAKE_COMMAND} -DCMAKE_INSTALL_PREFIX=${p} -P ${SOURCE}/cmake/RefreshDesktop.cmake)
run(find ${ROOT} -type f -print)
if(NOT output STREQUAL "")
  fail("the uninstall left:\n${output}")
endif()
foreach(folder IN ITEMS ${p}/share/tolva ${p}/lib/tolva ${p}/share/mime)
  if(EXISTS ${folder})
    fail("the uninstall left ${folder}")
  endif()
endforeach()

# An install given another prefix on its command line (`cmake --install --prefix`) lists that
# prefix's files; its uninstall tells that prefix's content types, not the configured one's. The
# uninstall runs as for a real install, with a systemctl that does nothing in the way.
set(other ${ROOT}/elsewhere)
file(COPY ${SOURCE}/Sentora/Resources/sentora-rules.xml DESTINATION ${other}/share/mime/packages)
run(${CMAKE_COMMAND} -DCMAKE_INSTALL_PREFIX=${other} -P ${SOURCE}/cmake/RefreshDesktop.cmake)
file(WRITE ${manifest} "${other}/share/mime/packages/sentora-rules.xml\n")
file(WRITE ${ROOT}/stubs/systemctl "#!/bin/sh\n")
file(CHMOD ${ROOT}/stubs/systemctl PERMISSIONS OWNER_READ OWNER_EXECUTE)
run(${CMAKE_COMMAND} -E env --unset=DESTDIR PATH=${ROOT}/stubs:$ENV{PATH}
  ${CMAKE_COMMAND} -P ${BUILD}/cmake_uninstall.cmake)
if(EXISTS ${other}/share/mime)
  run(find ${other}/share/mime -type f -print)
  fail("the uninstall of an install to ${other} left:\n${output}")
endif()

file(REMOVE_RECURSE ${ROOT})
file(REMOVE ${manifest})
if(EXISTS ${kept})
  file(RENAME ${kept} ${manifest})
endif()
