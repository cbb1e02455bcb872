# The warnings every native target of ours is built with; errors unless ORVIK_WERROR is off.
option(ORVIK_WERROR "Treat warnings as errors" ON)

function(orvik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wformat -Wformat-security
      $<$<BOOL:${ORVIK_WERROR}>:-Werror>)
endfunction()
