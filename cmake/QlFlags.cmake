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
