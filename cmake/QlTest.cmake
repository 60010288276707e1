# ql_add_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [ENV ...] [XVFB] [TIMEOUT s])
# Registers one test executable with CTest. Labels choose the environment:
#   gui  - offscreen Qt platform; e2e - real X server expected (the whole run sits under xvfb-run).
function(ql_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE qingluan_flags ${T_LIBS})
  set(env "LC_ALL=C.UTF-8" "LANG=C.UTF-8" "TZ=Asia/Shanghai"
      "QL_DATA_DIR=${PROJECT_SOURCE_DIR}/data" "QL_BUILD_DIR=${PROJECT_BINARY_DIR}")
  if("gui" IN_LIST T_LABELS)
    list(APPEND env "QT_QPA_PLATFORM=offscreen" "QTWEBENGINE_DISABLE_SANDBOX=1"
         "QT_LOGGING_RULES=qt.webenginecontext.info=false")
  endif()
  if("e2e" IN_LIST T_LABELS)
    # The program's own web engine settings (src/app/main.cpp).
    list(APPEND env "QTWEBENGINE_DISABLE_SANDBOX=1" "QT_LOGGING_RULES=qt.webenginecontext.info=false"
         "QTWEBENGINE_CHROMIUM_FLAGS=--renderer-process-limit=1")
  endif()
  list(APPEND env ${T_ENV})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${env}"
                       TIMEOUT ${T_TIMEOUT})
endfunction()
