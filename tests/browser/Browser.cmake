# Browser tests of the page: headless Chromium with real pointer and key
# events against a build of the test pages behind a static server. Each runner in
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
    # The build of the test page, then Chromium with its renderer and GPU processes.
    # Screenshots for people to look at go to this build's folder, not a shared one.
    set_tests_properties(browser_${area}_${runner_name} PROPERTIES
      TIMEOUT 300 LABELS browser PROCESSORS 2
      ENVIRONMENT "CHROMIUM=${CHROMIUM_EXECUTABLE};PIXELIZE_SHOT=${CMAKE_BINARY_DIR}/pixelize-dialog.png")
  endforeach()
endif()

# The real program under Xvfb at zoom 6400 %: pixel-sharp scaling and the tool
# cursor, with a screenshot left in the build folder.
find_program(XVFB_FOR_CANVAS Xvfb)
if(VINTRA_TEST_HOOKS AND XVFB_FOR_CANVAS AND NODE_EXECUTABLE)
  add_test(NAME e2e_canvas_zoom64
    COMMAND ${CMAKE_SOURCE_DIR}/frontend/e2e/canvas/xvfb/xvfb-screenshot.sh $<TARGET_FILE:vintra> ${CMAKE_BINARY_DIR}/canvas-zoom64.png)
  set_tests_properties(e2e_canvas_zoom64 PROPERTIES TIMEOUT 180 LABELS e2e PROCESSORS 2)
endif()
