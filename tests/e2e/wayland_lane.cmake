# The Wayland lane: the same end-to-end tests under a headless sway instead of Xvfb (tests that
# need an X display of their own skip themselves there), plus the tests of what only Wayland
# does. Labelled "wayland", so that `ctest -L e2e` leaves the lane out, all but the tests of
# Wayland's own behaviour, which the sanitizer build runs too.
find_program(ZEV_SWAY sway)
pkg_check_modules(ZEV_WAYLAND_INPUT IMPORTED_TARGET wayland-client xkbcommon)
if(NOT ZEV_SWAY OR NOT ZEV_WAYLAND_INPUT_FOUND)
  message(STATUS "The Wayland lane of the end-to-end tests is off: no sway or no wayland-client")
  return()
endif()
add_subdirectory(wayland_input)

foreach(name ${ZEV_E2E_TESTS} test_wayland)
  add_test(NAME wayland.${name}
    COMMAND ${ZEV_DEBIAN_PYTHON} -m pytest -q ${CMAKE_CURRENT_SOURCE_DIR}/${name}.py
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(wayland.${name} PROPERTIES
    LABELS wayland
    TIMEOUT 240
    ENVIRONMENT "${ZEV_E2E_ENVIRONMENT};ZEV_E2E_DISPLAY=wayland;ZEV_E2E_WAYLAND_INPUT=$<TARGET_FILE:zev-wayland-input>")
endforeach()
set_tests_properties(wayland.test_wayland PROPERTIES LABELS "wayland;e2e")
