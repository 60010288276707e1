# One INTERFACE target carries the flags every target of ours shares.
add_library(qingluan_flags INTERFACE)
target_compile_options(qingluan_flags INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  # Formula results must come out as text arithmetic gives them: one rounding per operation,
  # no fused multiply-add.
  -ffp-contract=off)
if(QL_WERROR)
  target_compile_options(qingluan_flags INTERFACE -Werror)
endif()
if(QL_SANITIZE)
  target_compile_options(qingluan_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(qingluan_flags INTERFACE -fsanitize=address,undefined)
endif()

# The few platform functions live in file pairs *_posix.cpp / *_win32.cpp; a build takes one of
# each pair, so no other source needs to ask which system it is built for.
if(WIN32)
  set(QL_PLATFORM win32)
else()
  set(QL_PLATFORM posix)
endif()
