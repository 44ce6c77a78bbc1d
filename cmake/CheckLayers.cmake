# Fails when a source file includes a header of a folder above its own layer.
#
# Layers, lowest first (a folder may include its own layer and the ones below):
#   0 platform/                                   our stand-ins for the Windows interfaces
#   1 store/                                      registry view, settings, session values
#   2 guardian/ transfer/ app/ properties/        the rules built on the store
#   3 every qt/ subfolder, explorer/, forms/      the Qt windows and backends
#   4 main/                                       the program's start-up, which wires them together
# cli/ (zelsession) links zelcore only: it may include layers 0 to 2, never a Qt folder.
# Nothing outside main/ includes main/. Within layer 3, forms/ holds what every window uses (the
# form base, printing, the progress dialog, the error report): it includes no other window, so
# nothing of explorer/, properties/qt/ or guardian/qt/. The dialogs (properties/qt/, guardian/qt/)
# include nothing of explorer/: the explorer opens the Properties dialog through a hook in forms/.
# Tests, benchmarks and fuzz targets may include anything.
#
# Run as: cmake -DZEL_SOURCE_DIR=<checkout> -P CheckLayers.cmake

if(NOT ZEL_SOURCE_DIR)
  message(FATAL_ERROR "ZEL_SOURCE_DIR is not set")
endif()

# The layer of a path relative to the checkout ("store/TIni.h"); -1 for folders not checked.
function(zel_layer_of path out)
  if(path MATCHES "^main/")
    set(layer 4)
  elseif(path MATCHES "(^|/)qt/" OR path MATCHES "^(explorer|forms)/")
    set(layer 3)
  elseif(path MATCHES "^platform/")
    set(layer 0)
  elseif(path MATCHES "^store/")
    set(layer 1)
  elseif(path MATCHES "^(guardian|transfer|app|properties)/")
    set(layer 2)
  elseif(path MATCHES "^cli/")
    set(layer 2)  # cli may use the whole core, and nothing of the Qt folders
  else()
    set(layer -1)
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

set(violations "")
set(checked 0)
foreach(dir platform store guardian transfer app properties cli explorer forms main)
  file(GLOB_RECURSE files RELATIVE ${ZEL_SOURCE_DIR}
       ${ZEL_SOURCE_DIR}/${dir}/*.h ${ZEL_SOURCE_DIR}/${dir}/*.cpp)
  foreach(file ${files})
    zel_layer_of(${file} own)
    if(own LESS 0)
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${ZEL_SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
      zel_layer_of(${target} theirs)
      if(theirs GREATER own)
        string(APPEND violations "  ${file} includes ${target}\n")
      elseif(file MATCHES "^forms/" AND target MATCHES "^(explorer|properties/qt|guardian/qt)/")
        string(APPEND violations "  ${file} includes ${target} (forms/ includes no other window)\n")
      elseif(file MATCHES "^(properties|guardian)/qt/" AND target MATCHES "^explorer/")
        string(APPEND violations "  ${file} includes ${target} (the dialogs know nothing of the explorer)\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no source files found below ${ZEL_SOURCE_DIR}")
endif()
if(violations)
  message(FATAL_ERROR "Folders must depend downwards only (platform < store < guardian, "
                      "transfer, app, properties < Qt folders < main):\n"
                      "${violations}")
endif()
message(STATUS "layer check: ${checked} files, no upward include")
