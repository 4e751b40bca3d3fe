# End-to-end tests: the real program, built with the test hooks, on a private
# Xvfb display per case. Each case in tests/e2e/cases is one CTest test.
find_program(XVFB_EXECUTABLE Xvfb)
if(VINTRA_TEST_HOOKS AND XVFB_EXECUTABLE)
  # Every case also checks that the program touches no WebKit object off its
  # main thread.
  add_library(webkit_thread_probe MODULE ${CMAKE_SOURCE_DIR}/tests/e2e/webkit-thread-probe.c)
  target_link_libraries(webkit_thread_probe PRIVATE PkgConfig::GLIB ${CMAKE_DL_LIBS})
  file(GLOB e2e_cases CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/cases/*.js)
  foreach(case_file IN LISTS e2e_cases)
    get_filename_component(case_name ${case_file} NAME_WE)
    add_test(NAME e2e_${case_name}
      COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/run-case.sh $<TARGET_FILE:vintra> ${case_file})
    # Each case runs the program with its web and network processes beside it.
    set_tests_properties(e2e_${case_name} PROPERTIES TIMEOUT 240 LABELS e2e PROCESSORS 2
      ENVIRONMENT "E2E_THREAD_PROBE=$<TARGET_FILE:webkit_thread_probe>")
  endforeach()
  # 64 MiB each way, and 256 MiB up, through every process boundary.
  foreach(heavy IN ITEMS e2e_raw-body e2e_body-rules)
    if(TEST ${heavy})
      set_tests_properties(${heavy} PROPERTIES PROCESSORS 4)
    endif()
  endforeach()
endif()
