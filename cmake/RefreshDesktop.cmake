# Tells the desktop and systemd what the install added or the uninstall removed: the content
# types under the prefix and the unit files. A staged install (DESTDIR) leaves this to the
# package's triggers.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
set(_mime "${CMAKE_INSTALL_PREFIX}/share/mime")
file(GLOB _mime_packages "${_mime}/packages/*.xml")
if(_mime_packages)
  execute_process(COMMAND update-mime-database "${_mime}" RESULT_VARIABLE _updated)
  if(NOT _updated EQUAL 0)
    message(WARNING "update-mime-database ${_mime} failed (${_updated}): rule files keep their old type")
  endif()
elseif(EXISTS "${_mime}/packages")
  # No package is left to describe: the folder holds only what update-mime-database made of ours.
  file(REMOVE_RECURSE "${_mime}")
endif()
if(EXISTS /run/systemd/system)
  execute_process(COMMAND systemctl daemon-reload OUTPUT_QUIET ERROR_QUIET)
endif()
