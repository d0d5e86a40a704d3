# Warnings and sanitizers applied to every target of ours (never to dependencies).
add_library(tolva_options INTERFACE)
target_compile_options(tolva_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)

if(TOLVA_SANITIZE)
  target_compile_options(tolva_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tolva_options INTERFACE -fsanitize=address,undefined)
endif()
