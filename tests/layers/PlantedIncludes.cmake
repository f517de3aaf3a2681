cmake_minimum_required(VERSION 3.25)
# Plants one include in an otherwise empty tree and runs the layer check on it: each wrong one
# must be named, each right one must pass.
# Run as: cmake -DCHECK=<CheckLayers.cmake> -DSCRATCH=<folder> -P PlantedIncludes.cmake

# file | line planted | 1 when the check must refuse it
set(cases
  "cli/main.cpp|#include \"app/EditorWindowDialog.h\"|1"
  "cli/main.cpp|#include \"sim/Line.h\"|1"
  "app/main.cpp|#include \"platform/posix/TermiosBackend.h\"|1"
  "app/logic/EditorWindow.cpp|#include <QString>|1"
  "transfer/Download.cpp|#include <QString>|1"
  "image/Layout.cpp|#include <CLI/CLI.hpp>|1"
  "device/SerialPort.cpp|#include\"transfer/Download.h\"|1"
  "image/new/Deeper.h|#include \"app/logic/EditorWindow.h\"|1"
  "image/new/Deeper.h|#include <unistd.h>|1"
  "app/logic/new/Deeper.cpp|#  include  <QWidget>|1"
  "import/Import.cpp|#include \"../app/EditorApp.h\"|1"
  "cli/main.cpp|#include \"transfer/Download.h\"|0"
  "app/EditorApp.cpp|#include <QApplication>|0"
  "app/EditorApp.cpp|#include \"app/logic/EditorWindow.h\"|0"
  "sim/main.cpp|#include <CLI/CLI.hpp>|0"
  "platform/posix/Clock.cpp|#include <unistd.h>|0"
  "image/new/Deeper.h|#include \"common/Messages.h\"|0"
)

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 path)
  list(GET parts 1 line)
  list(GET parts 2 refused)
  file(REMOVE_RECURSE "${SCRATCH}")
  file(WRITE "${SCRATCH}/${path}" "${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SCRATCH} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(refused AND (result EQUAL 0 OR NOT out MATCHES "${path}"))
    string(APPEND failures "  not refused: ${path}: ${line}\n")
  elseif(NOT refused AND NOT result EQUAL 0)
    string(APPEND failures "  refused: ${path}: ${line}\n${out}\n")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
if(failures)
  message(FATAL_ERROR "The layer check judged wrongly:\n${failures}")
endif()
