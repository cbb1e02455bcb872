# AddressSanitizer and UndefinedBehaviorSanitizer for every native target, so a
# fault in the libraries or the tests stops the process at the faulting line.
if(ORVIK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
