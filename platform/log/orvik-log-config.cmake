# find_package(orvik-log): the platform log as the imported target orvik::log.
include(${CMAKE_CURRENT_LIST_DIR}/orvik-log-targets.cmake)
