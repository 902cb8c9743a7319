# Project-wide compiler settings, applied per target so that third-party code
# (GoogleTest) keeps its own flags.

# Warnings as errors on every compiler the project uses (g++, MinGW-w64 g++, clang).
function(varnex_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Werror)
endfunction()

# Code that may end up inside the hook library: no exceptions, no RTTI.
function(varnex_target_freestanding target)
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  if(WIN32)
    # The hook library links no C library, so GCC must not turn hand-written
    # copy and length loops into memmove/strlen calls (i686 GCC does).
    target_compile_options(${target} PRIVATE -fno-tree-loop-distribute-patterns)
  endif()
endfunction()

if(VARNEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # Windows programs carry their C++ runtime inside, so they run on a bare
  # system (and under Wine) without libstdc++/libgcc/winpthread DLLs beside them.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
