# Warnings and sanitizers applied to every target of ours (never to dependencies).
add_library(tolva_options INTERFACE)
target_compile_options(tolva_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)
# A warning in our code fails the build, so none can pile up unseen.
option(TOLVA_WERROR "Treat warnings in our code as errors" ON)
if(TOLVA_WERROR)
  target_compile_options(tolva_options INTERFACE -Werror)
endif()

# The fuzz runs may take the undefined-behaviour sanitizer alone, which builds faster.
set(TOLVA_SANITIZERS "address,undefined" CACHE STRING "The sanitizers TOLVA_SANITIZE builds with")
if(TOLVA_SANITIZE)
  # GCC 12's flow analysis under the address sanitizer takes the text of an inactive
  # std::variant alternative for uninitialised when the variant is moved; the plain build keeps
  # the warning, so real cases are still caught there.
  target_compile_options(tolva_options INTERFACE -fsanitize=${TOLVA_SANITIZERS} -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined -Wno-maybe-uninitialized)
  target_link_options(tolva_options INTERFACE -fsanitize=${TOLVA_SANITIZERS})
  # Checks that bound time allow for the sanitizers' slower code.
  target_compile_definitions(tolva_options INTERFACE TOLVA_SANITIZED)
endif()

# ThreadSanitizer cannot be combined with AddressSanitizer: it needs a build folder of its own.
option(TOLVA_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(TOLVA_SANITIZE_THREAD)
  if(TOLVA_SANITIZE)
    message(FATAL_ERROR "TOLVA_SANITIZE_THREAD and TOLVA_SANITIZE exclude each other; use two build folders")
  endif()
  # GCC warns that the sanitizer does not model the fences inside Asio's handlers; the warning is
  # about the library, not a fault in our code.
  target_compile_options(tolva_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
  target_link_options(tolva_options INTERFACE -fsanitize=thread)
endif()

# Adds every direct subfolder of the current source folder that has a CMakeLists.txt, so that a
# new area folder needs no edit of its parent.
macro(tolva_add_area_folders)
  file(GLOB _tolva_areas LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _tolva_areas)
  foreach(_tolva_area IN LISTS _tolva_areas)
    if(IS_DIRECTORY ${_tolva_area} AND EXISTS ${_tolva_area}/CMakeLists.txt)
      add_subdirectory(${_tolva_area})
    endif()
  endforeach()
endmacro()
