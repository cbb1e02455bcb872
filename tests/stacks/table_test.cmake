# gl/stacks.json as cmake/GLStacks.cmake reads it on each architecture, and
# the tables it refuses at configure time with the file and what is wrong.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -P table_test.cmake
# Each reading is a cmake of its own, as a fault ends the configure.
cmake_minimum_required(VERSION 3.25)

if(DEFINED TABLE_ROOT)
  set(CMAKE_SOURCE_DIR ${TABLE_ROOT})
  include(${SOURCE_DIR}/cmake/GLStacks.cmake)
  foreach(stack IN LISTS ORVIK_GL_STACK_NAMES)
    message("${stack} env=${ORVIK_GL_STACK_${stack}_env} needs=${ORVIK_GL_STACK_${stack}_needs}")
  endforeach()
  return()
endif()

file(READ ${SOURCE_DIR}/gl/stacks.json real)
set(failures 0)

# OUT = what reading TABLE on ARCH (Debian's name, triplet) printed; OUT_rc its status.
function(read_table out arch triplet table)
  file(WRITE ${WORK_DIR}/gl/stacks.json "${table}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DTABLE_ROOT=${WORK_DIR}
      -DORVIK_DEB_ARCH=${arch} -DCMAKE_LIBRARY_ARCHITECTURE=${triplet} -P ${CMAKE_CURRENT_LIST_FILE}
      RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  set(${out} "${output}" PARENT_SCOPE)
  set(${out}_rc ${rc} PARENT_SCOPE)
endfunction()

function(fail what)
  message(SEND_ERROR "${what}")
  math(EXPR n "${failures} + 1")
  set(failures ${n} PARENT_SCOPE)
endfunction()

# What an architecture's own facts add, and the stack it is not offered.
function(expect_reading arch triplet)
  read_table(output ${arch} ${triplet} "${real}")
  foreach(says IN LISTS ARGN)
    string(FIND "${output}" "${says}" at)
    if(NOT output_rc EQUAL 0 OR at EQUAL -1)
      fail("${arch}'s reading does not say \"${says}\": ${output}")
    endif()
  endforeach()
  set(failures ${failures} PARENT_SCOPE)
  set(${arch} "${output}" PARENT_SCOPE)
endfunction()
expect_reading(armhf arm-linux-gnueabihf
    "zink env=GALLIUM_DRIVER=zink\;LIBGL_ALWAYS_SOFTWARE=true\;NODEVICE_SELECT=1\;VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.armv8l.json needs=libgl1-mesa-dri /usr/lib/arm-linux-gnueabihf/dri/swrast_dri.so\;mesa-vulkan-drivers:armhf /usr/share/vulkan/icd.d/lvp_icd.armv8l.json virgl"
    "virgl env=GALLIUM_DRIVER=virpipe")
if(armhf MATCHES "swiftshader")
  fail("armhf offers swiftshader: ${armhf}")
endif()
expect_reading(amd64 x86_64-linux-gnu
    "zink env=GALLIUM_DRIVER=zink\;LIBGL_ALWAYS_SOFTWARE=true\;NODEVICE_SELECT=1 needs=libgl1-mesa-dri /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so\;mesa-vulkan-drivers /usr/share/vulkan/icd.d/lvp_icd.x86_64.json virgl"
    "swiftshader env=")

# Each a change that makes the table wrong, as FROM|TO|what the error says
# (no brackets: they would join list elements). swiftshader's fault shows on
# armhf too, where it is not offered.
set(cases
    "\"reads\": \"bands\",|\"reads\": \"bands\"|failed parsing json string: * Line"
    "\"reads\": \"whole\",|\"reads\": \"half\",|stack zink: reads is not bands or whole: \"half\""
    "\"renderer\": \"softpipe\",||stack softpipe: no renderer"
    "\"renderer\": \"zink (SwiftShader\"|\"renderer\": 2|stack swiftshader: stacks.4.renderer is not a string"
    "\"name\": \"virgl\"|\"name\": \"zink\"|stack zink: named twice"
    "\"GALLIUM_DRIVER\": \"virpipe\"|\"GALLIUM DRIVER\": \"virpipe\"|stack virgl: env names no variable: \"GALLIUM DRIVER\""
    "\"server-env\"|\"server_env\"|stack virgl: unknown member server_env"
    "\"file\": \"/usr/bin/virgl_test_server\"|\"path\": \"/usr/bin/virgl_test_server\"|stack virgl: unknown member path in needs"
    "\"server-env\": {\"GALLIUM_DRIVER\": \"llvmpipe\"}|\"server-env\": \"GALLIUM_DRIVER=llvmpipe\"|stack virgl: stacks.3.server-env is not an object"
    "\"armhf\": {|\"armhf\": {\"name\": \"z\", |stack zink, by-architecture.armhf: unknown member name"
    "\"stacks\":|\"stack\":|unknown member stack")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 from)
  list(GET fields 1 to)
  list(GET fields 2 says)
  string(FIND "${real}" "${from}" at)
  string(LENGTH "${from}" length)
  if(at EQUAL -1)
    fail("the table has no ${from}")
    continue()
  endif()
  string(SUBSTRING "${real}" 0 ${at} before)
  math(EXPR rest "${at} + ${length}")
  string(SUBSTRING "${real}" ${rest} -1 after)
  read_table(output armhf arm-linux-gnueabihf "${before}${to}${after}")
  string(FIND "${output}" "${WORK_DIR}/gl/stacks.json: " named)
  string(FIND "${output}" "${says}" said)
  if(output_rc EQUAL 0 OR named EQUAL -1 OR said EQUAL -1)
    fail("${from} made ${to}: not refused with \"${says}\": ${output}")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the table's checks failed")
endif()
