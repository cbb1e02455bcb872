# The GL stacks of gl/stacks.txt on this build's architecture
# (ORVIK_DEB_ARCH), and how a test joins one. Sets ORVIK_GL_STACKS to the
# stacks whose packages are installed; a stack that is missing some is left
# out with a warning that names them, and ORVIK_GL_STACKS_MISSING holds
# STACK=PACKAGES for it.
#
#   orvik_gl_stack(STACK KEY OUT)   OUT = the stack's KEY lines (gl/stacks.txt)
#   orvik_add_gl_tests(TARGET [FILTER STACK=GTEST_FILTER ...])
#       each GoogleTest test of TARGET once per stack, as STACK.Suite.Test
#   orvik_gl_stack_test(TEST STACK)
#       puts a plain test on STACK: its environment, label and fixture; its
#       command starts with ${ORVIK_GL_STACK_EXEC}, as the programs'
#   orvik_gl_stack_args(STACK OUT)  the command-line arguments that tell a test
#       program of tests/support which stack it is on, so it can check that
#       the environment reached it (gl_stack.h)

set(ORVIK_GL_STACK_TABLE ${CMAKE_SOURCE_DIR}/gl/stacks.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORVIK_GL_STACK_TABLE})
file(STRINGS ${ORVIK_GL_STACK_TABLE} _stack_lines REGEX "^[a-z]")
set(_all_stacks)
foreach(_line IN LISTS _stack_lines)
  if(NOT _line MATCHES "^([a-z0-9]+)[ \t]+([a-z0-9*]+)[ \t]+([a-z-]+)[ \t]+(.*[^ \t])[ \t]*$")
    message(FATAL_ERROR "${ORVIK_GL_STACK_TABLE}: not STACK ARCH KEY VALUE: ${_line}")
  endif()
  set(_stack ${CMAKE_MATCH_1})
  set(_key ${CMAKE_MATCH_3})
  set(_value "${CMAKE_MATCH_4}")
  if(NOT CMAKE_MATCH_2 STREQUAL "*" AND NOT CMAKE_MATCH_2 STREQUAL ORVIK_DEB_ARCH)
    continue()
  endif()
  string(REPLACE "{multiarch}" "${CMAKE_LIBRARY_ARCHITECTURE}" _value "${_value}")
  list(APPEND ORVIK_GL_STACK_${_stack}_${_key} "${_value}")
  if(NOT _stack IN_LIST _all_stacks)
    list(APPEND _all_stacks ${_stack})
  endif()
endforeach()

# Every stack of this architecture, installed or not; ORVIK_GL_STACKS those installed.
set(ORVIK_GL_STACK_NAMES ${_all_stacks})
set(ORVIK_GL_STACKS)
set(ORVIK_GL_STACKS_MISSING)
foreach(_stack IN LISTS _all_stacks)
  set(_missing)
  foreach(_need IN LISTS ORVIK_GL_STACK_${_stack}_needs)
    string(REGEX MATCH "^([^ ]+) +(.+)$" _ "${_need}")
    if(NOT EXISTS "${CMAKE_MATCH_2}")
      list(APPEND _missing ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(_missing)
    list(JOIN _missing " " _missing)
    message(WARNING "GL stack ${_stack} is not tested: ${_missing} not installed (scripts/setup.sh installs it)")
    list(APPEND ORVIK_GL_STACKS_MISSING "${_stack}=${_missing}")
  else()
    list(APPEND ORVIK_GL_STACKS ${_stack})
  endif()
endforeach()

function(orvik_gl_stack stack key out)
  set(${out} "${ORVIK_GL_STACK_${stack}_${key}}" PARENT_SCOPE)
endfunction()

# The launcher every GL test program runs through (CROSSCOMPILING_EMULATOR):
# it enters the vtest server's mount namespace for the virgl tests.
set(ORVIK_GL_STACK_EXEC ${CMAKE_SOURCE_DIR}/tests/support/gl_stack_exec.sh)

# virgl's tests share one vtest server, which a CTest fixture starts and
# stops (tests/CMakeLists.txt); its pid file is here.
set(ORVIK_VTEST_DIR ${CMAKE_BINARY_DIR}/vtest)

# What a test on the stack gets in its environment, as NAME=VALUE: the
# stack's own, no shader cache (a warm one changes info logs), and for virgl
# where the fixture's server is.
function(_orvik_gl_stack_environment stack out)
  set(env ${ORVIK_GL_STACK_${stack}_env} MESA_SHADER_CACHE_DISABLE=true)
  if(ORVIK_GL_STACK_${stack}_server)
    list(APPEND env ORVIK_VTEST_PID_FILE=${ORVIK_VTEST_DIR}/server.pid)
  endif()
  set(${out} "${env}" PARENT_SCOPE)
endfunction()

function(orvik_gl_stack_args stack out)
  _orvik_gl_stack_environment(${stack} env)
  set(args --gl-stack=${stack} "--gl-renderer=${ORVIK_GL_STACK_${stack}_renderer}")
  foreach(var IN LISTS env)
    list(APPEND args "--gl-env=${var}")
  endforeach()
  set(${out} "${args}" PARENT_SCOPE)
endfunction()

# The properties of a discovered test on the stack, as gtest_discover_tests
# takes them: one ENVIRONMENT_MODIFICATION per variable (it flattens its
# PROPERTIES into one list, so ENVIRONMENT "A=1;B=2" would keep only A), the
# stack as a label, the vtest fixture.
function(_orvik_gl_stack_properties stack out)
  _orvik_gl_stack_environment(${stack} env)
  set(props LABELS ${stack})
  foreach(var IN LISTS env)
    string(REGEX MATCH "^([^=]+)=(.*)$" _ "${var}")
    list(APPEND props ENVIRONMENT_MODIFICATION "${CMAKE_MATCH_1}=set:${CMAKE_MATCH_2}")
  endforeach()
  if(ORVIK_GL_STACK_${stack}_server)
    list(APPEND props FIXTURES_REQUIRED vtest)
  endif()
  set(${out} "${props}" PARENT_SCOPE)
endfunction()

# Every stack; FILTER gives a stack a gtest filter, as STACK=FILTER (e.g.
# swiftshader=-ManyInits.*).
function(orvik_add_gl_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILTER")
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${ORVIK_GL_STACK_EXEC} ${CMAKE_CROSSCOMPILING_EMULATOR})
  foreach(stack IN LISTS ORVIK_GL_STACKS)
    set(filter)
    foreach(f IN LISTS arg_FILTER)
      if(f MATCHES "^${stack}=(.*)$")
        set(filter TEST_FILTER "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    orvik_gl_stack_args(${stack} args)
    _orvik_gl_stack_properties(${stack} props)
    gtest_discover_tests(${target} TEST_PREFIX ${stack}. ${filter}
        EXTRA_ARGS ${args} PROPERTIES ${props} DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()

# Appends, so that a test can add variables of its own; set_tests_properties
# would keep the last ENVIRONMENT_MODIFICATION given.
function(orvik_gl_stack_test test stack)
  _orvik_gl_stack_environment(${stack} env)
  foreach(var IN LISTS env)
    string(REGEX MATCH "^([^=]+)=(.*)$" _ "${var}")
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "${CMAKE_MATCH_1}=set:${CMAKE_MATCH_2}")
  endforeach()
  set_property(TEST ${test} APPEND PROPERTY LABELS ${stack})
  if(ORVIK_GL_STACK_${stack}_server)
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED vtest)
  endif()
endfunction()
