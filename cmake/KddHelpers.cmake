# kdd_add_test(NAME name SOURCES a.cpp ... [LIBS extra libs] [PROPERTIES ...])
# A Qt Test executable run headless by ctest. Tests get their own XDG runtime
# folder and a Chinese locale so font fallback picks Simplified Chinese faces.
#
# BACKENDS: also run the test on every storage back end of KDD_TEST_BACKENDS
# other than SQLite, as ${name}_<backend>, against the private test server
# (tests/server); the test reads the back end from KDD_TEST_BACKEND.
function(kdd_add_test)
  cmake_parse_arguments(T "BACKENDS" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE kddcore Qt6::Test ${T_LIBS})
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  target_compile_definitions(${T_NAME} PRIVATE
    KDD_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KDD_PROGRAM_DIR="${KDD_PROGRAM_DIR}"
    KDD_DELIVERED_DIR="${KDD_DELIVERED_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=zh_CN.UTF-8;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime"
    TIMEOUT 300)
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_BACKENDS)
    kdd_add_backend_runs(${T_NAME})
  endif()
  # Tests that use the delivered program folder need it built first.
  add_dependencies(${T_NAME} kdd_delivered)
endfunction()

# kdd_add_backend_runs(test): registers an existing test once more for each
# server back end in KDD_TEST_BACKENDS (sqlite is the test itself).
function(kdd_add_backend_runs name)
  foreach(backend ${KDD_TEST_BACKENDS})
    if(backend STREQUAL "sqlite")
      continue()
    endif()
    get_test_property(${name} ENVIRONMENT env)
    get_test_property(${name} TIMEOUT timeout)
    add_test(NAME ${name}_${backend} COMMAND ${name})
    set_tests_properties(${name}_${backend} PROPERTIES
      ENVIRONMENT "${env};KDD_TEST_BACKEND=${backend};KDD_TEST_PG_CONNECTION=${KDD_TEST_PG_CONNECTION}"
      TIMEOUT ${timeout}
      FIXTURES_REQUIRED kdd_pg_server)
  endforeach()
endfunction()
