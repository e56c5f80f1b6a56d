# The include check of cmake/QuillaryLayers.cmake on a small tree of its own: each forbidden
# include is named, and the allowed ones pass; a target's own check names its faults alone.
# Run by ctest:
#   cmake -DLAYERS=<QuillaryLayers.cmake> -DTREE=<an empty folder to write into> -P LayerCheckTest.cmake
cmake_minimum_required(VERSION 3.25)

# A file of the tree, the line it holds, and the rule the check names ("" for none). Quoted
# names are found beside the including file first, as the compiler finds them.
set(cases
  [[platform/pixels/Picture.cpp|#include "files/QuillaryFile.h"|quillary_pixels may not use quillary_files]]
  [[platform/storage/Thumbnail.cpp|#include <model/Document.h>|quillary_storage may not use quillary_model]]
  [[platform/gui/Dialogs.cpp|#include "../../model/Document.h"|quillary_gui may not use quillary_model]]
  [[document/MaskWindow.cpp|#include "app/App.h"|quillary_document may not use quillary_app]]
  [[windows/AboutWindow.h|  #  include "../app/App.h"|quillary_windows may not use quillary_app]]
  [[imaging/Converter.cpp|#include "canvas/IconCanvas.h"|quillary_imaging may not use quillary_canvas]]
  [[document/MaskWindowFiles.cpp|#include "files/QuillaryFile.h"|quillary_document may not use quillary_files]]
  [[document/MaskWindowFiles.cpp|#include "platform/storage/Thumbnail.h"|quillary_document may not use quillary_storage]]
  [[document/MaskWindowFiles.cpp|#include "model/Document.h"|]]
  [[model/Exports.cpp|#include <QImage>|quillary_model is below the Qt line]]
  [[canvas/IconCanvas.cpp|#include "model/Document.h"|]]
  [[canvas/IconCanvas.cpp|#include <QImage>|]]
  [[app/App.cpp|#include "document/MaskWindow.h"|]]
  [[platform/pixels/PngCodec.cpp|#include "Picture.h"|]]
  [[platform/pixels/PngCodec.cpp|#include "platform/base/ByteOrder.h"|]]
  [[files/QuillaryFile.cpp|#include <png.h>|]])

# A use is a direct one: a header of a target that the row of the including file's target names
# (the document window's row names the model, whose row names the files, and the window may
# not include a file's header).
# Writes the tree: with every case, or with the allowed ones only. The headers that quoted
# names reach beside their files are there too.
function(write_tree with_faults)
  file(REMOVE_RECURSE ${TREE})
  foreach(header app/App.h model/Document.h platform/pixels/Picture.h)
    file(WRITE ${TREE}/${header} "#pragma once\n")
  endforeach()
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 file)
    list(GET fields 1 line)
    list(GET fields 2 fault)
    if(with_faults OR NOT fault)
      file(APPEND ${TREE}/${file} "${line}\n")
    endif()
  endforeach()
endfunction()

# The check of the whole tree, or (with a second argument) of one target's sources.
function(run_check out_result out_output)
  set(target "")
  if(ARGC GREATER 2)
    set(target -DQUILLARY_LAYER_TARGET=${ARGV2})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DQUILLARY_LAYERS=check ${target} -DQUILLARY_SOURCE_DIR=${TREE} -P ${LAYERS}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

write_tree(ON)
run_check(result output)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree of forbidden includes")
endif()
set(expected 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 2 fault)
  if(fault)
    math(EXPR expected "${expected} + 1")
    string(REGEX MATCH "${file} must not include [^:]+: ${fault}" said "${output}")
    if(NOT said)
      message(FATAL_ERROR "the check did not say that ${file} breaks \"${fault}\"; it said:\n${output}")
    endif()
  endif()
endforeach()
string(REGEX MATCHALL "must not include" named "${output}")
list(LENGTH named count)
if(NOT count EQUAL expected)
  message(FATAL_ERROR "the check named ${count} faults, not ${expected}:\n${output}")
endif()

# The imaging target's own check names the imaging fault and no other.
run_check(result output quillary_imaging)
string(REGEX MATCHALL "must not include" named "${output}")
list(LENGTH named count)
if(result EQUAL 0 OR NOT count EQUAL 1 OR NOT output MATCHES "imaging/Converter.cpp must not include")
  message(FATAL_ERROR "the check of quillary_imaging alone did not name its one fault:\n${output}")
endif()
run_check(result output quillary_files)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the check of quillary_files refused a target without faults:\n${output}")
endif()

write_tree(OFF)
run_check(result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the check refused a tree of allowed includes:\n${output}")
endif()
