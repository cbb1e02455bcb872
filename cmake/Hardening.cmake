# The hardening a distribution package gets, for every native target that ships.
function(orvik_harden target)
  target_compile_options(${target} PRIVATE -fstack-protector-strong)
  if(NOT ORVIK_SANITIZE)
    target_compile_options(${target} PRIVATE -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  endif()
  target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)
endfunction()
