# Run by `cmake --install`: makes the product group from its sysusers.d entry, adds the user who
# installs through sudo to it, and makes the shared folders from the tmpfiles.d entry. A staged
# install (DESTDIR) leaves all three to the package's scripts. Membership takes effect at that
# user's next login.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
execute_process(COMMAND systemd-sysusers "${CMAKE_INSTALL_PREFIX}/lib/sysusers.d/tolva.conf" RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(WARNING "could not make the group tolva (systemd-sysusers: ${made})")
  return()
endif()
# The group owns the folders, so they come after it.
execute_process(COMMAND systemd-tmpfiles --create "${CMAKE_INSTALL_PREFIX}/lib/tmpfiles.d/tolva.conf"
  RESULT_VARIABLE folders)
if(NOT folders EQUAL 0)
  message(WARNING "could not make /var/lib/tolva and /run/tolva (systemd-tmpfiles: ${folders})")
endif()
set(user "$ENV{SUDO_USER}")
if(user STREQUAL "" OR user STREQUAL "root")
  message(STATUS "Add the users who may steer the firewall to the group tolva: usermod -a -G tolva <user>")
  return()
endif()
execute_process(COMMAND usermod -a -G tolva "${user}" RESULT_VARIABLE added)
if(added EQUAL 0)
  message(STATUS "Added ${user} to the group tolva (from the next login)")
else()
  message(WARNING "could not add ${user} to the group tolva (usermod: ${added})")
endif()
