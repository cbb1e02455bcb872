# Warnings and the hardening a distribution package gets, for every native target.
option(ORVIK_WERROR "Treat warnings as errors" ON)

function(orvik_harden target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wformat -Wformat-security
      -fstack-protector-strong $<$<BOOL:${ORVIK_WERROR}>:-Werror>)
  if(NOT ORVIK_SANITIZE)
    target_compile_options(${target} PRIVATE -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  endif()
  target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)
endfunction()
