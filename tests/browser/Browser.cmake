# Browser tests of the page: headless Chromium with real pointer and key
# events against test pages served by the development server. Each runner in
# frontend/e2e/<area>/*.e2e.mjs is one CTest test.
find_program(CHROMIUM_EXECUTABLE chromium)
find_program(NODE_EXECUTABLE node)
if(CHROMIUM_EXECUTABLE AND NODE_EXECUTABLE)
  file(GLOB browser_runners CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/frontend/e2e/*/*.e2e.mjs)
  foreach(runner IN LISTS browser_runners)
    get_filename_component(area_dir ${runner} DIRECTORY)
    get_filename_component(area ${area_dir} NAME)
    get_filename_component(runner_name ${runner} NAME_WE)
    add_test(NAME browser_${area}_${runner_name}
      COMMAND ${NODE_EXECUTABLE} ${runner}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/frontend)
    set_tests_properties(browser_${area}_${runner_name} PROPERTIES
      TIMEOUT 300 LABELS browser ENVIRONMENT "CHROMIUM=${CHROMIUM_EXECUTABLE}")
  endforeach()
endif()
