# kdd_add_test(NAME name SOURCES a.cpp ... [LIBS extra libs] [PROPERTIES ...])
# A Qt Test executable run headless by ctest. Tests get their own XDG runtime
# folder and a Chinese locale so font fallback picks Simplified Chinese faces.
function(kdd_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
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
  # Tests that use the delivered program folder need it built first.
  add_dependencies(${T_NAME} kdd_delivered)
endfunction()
