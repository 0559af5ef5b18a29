# The chooser page and its images, compressed with Brotli into a table at build time.
# zev_embed (run under wine in the Windows build) rewrites the table whenever a file under inicio/ changes, is added or is removed.
set(ZEV_INICIO_DIR ${PROJECT_SOURCE_DIR}/inicio)
file(GLOB_RECURSE ZEV_INICIO_FILES CONFIGURE_DEPENDS ${ZEV_INICIO_DIR}/*)
set(ZEV_INICIO_TABLE ${CMAKE_CURRENT_BINARY_DIR}/inicio_table.cpp)
# The list of files changes (and only then is rewritten) when a file is added or removed, so a
# removal also regenerates the table.
set(ZEV_INICIO_LIST ${CMAKE_CURRENT_BINARY_DIR}/inicio_files.txt)
string(REPLACE ";" "\n" ZEV_INICIO_LISTING "${ZEV_INICIO_FILES}")
file(CONFIGURE OUTPUT ${ZEV_INICIO_LIST} CONTENT "${ZEV_INICIO_LISTING}\n")
add_custom_command(
  OUTPUT ${ZEV_INICIO_TABLE}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:zev_embed> ${ZEV_INICIO_DIR} ${ZEV_INICIO_TABLE}
  DEPENDS zev_embed ${ZEV_INICIO_FILES} ${ZEV_INICIO_LIST}
  COMMENT "Embedding inicio/"
  VERBATIM)
# Only the table: users link zev_core for serve_embedded() as well.
add_library(zev_inicio STATIC ${ZEV_INICIO_TABLE})
target_include_directories(zev_inicio PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)

# The unit tests check the real table as well. The test target is defined later, under tests/,
# so the link is added once the whole project has been read.
function(zev_link_inicio_to_unit_tests)
  if(TARGET zev_unit_tests)
    target_link_libraries(zev_unit_tests PRIVATE zev_inicio)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zev_link_inicio_to_unit_tests)
