# The map of the house, written once in the table below: each folder of ours is one target,
# and a row names every target whose headers the folder's sources include themselves: its
# direct uses, and nothing else. What those use in turn is no licence: a window that reached
# past the model into the files it writes would name files/ in its row. A row may name only
# rows above it, so the layers run one way. From the table come
#   - the folders the build adds, lowest first, and the links of each folder's target
#     (quillary_link_layer); configuring fails when a target links a target of ours its row
#     does not name, or when a target below the Qt line links Qt;
#   - the include check of every target's own sources, which the build of that target runs
#     first: a forbidden include fails the next build of any target that holds it, whenever
#     it was written (quillary_add_layer_check);
#   - the table in the README's "Layout" section, which a test compares with this one.
# What a folder holds is said in one line, the first of its CMakeLists.txt.
#
# Used by the top CMakeLists.txt, and as a script:
#   cmake -DQUILLARY_LAYERS=check -P cmake/QuillaryLayers.cmake         the include check
#   cmake -DQUILLARY_LAYERS=readme -P cmake/QuillaryLayers.cmake        compares the README's table
#   cmake -DQUILLARY_LAYERS=write-readme -P cmake/QuillaryLayers.cmake  writes it
# QUILLARY_SOURCE_DIR names another tree to check (the check's own test); with
# QUILLARY_LAYER_TARGET (a target of the table) the check reads that target's sources alone.

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# A row: quillary_layer(folder target [targets it uses directly...]).
function(quillary_layer folder target)
  foreach(used IN LISTS ARGN)
    if(NOT used IN_LIST QUILLARY_LAYER_TARGETS)
      message(FATAL_ERROR "${target} may use only the targets above it in the table: ${used} is not one")
    endif()
  endforeach()
  set(QUILLARY_LAYER_TARGETS ${QUILLARY_LAYER_TARGETS} ${target} PARENT_SCOPE)
  set(QUILLARY_LAYER_FOLDER_${target} ${folder} PARENT_SCOPE)
  set(QUILLARY_USES_${target} ${ARGN} PARENT_SCOPE)
  set(QUILLARY_LAYER_QT_${target} ${QUILLARY_ABOVE_QT_LINE} PARENT_SCOPE)
endfunction()

# The Qt line: the rows below it are Qt Widgets code; nothing above it links or includes Qt.
macro(quillary_qt_line)
  set(QUILLARY_ABOVE_QT_LINE ON)
endmacro()

set(QUILLARY_LAYER_TARGETS "")
set(QUILLARY_ABOVE_QT_LINE OFF)

#              folder               target               uses directly
quillary_layer(platform/base        quillary_base)
quillary_layer(platform/process     quillary_process)
quillary_layer(platform/pixels      quillary_pixels      quillary_process quillary_base)
quillary_layer(platform/storage     quillary_storage     quillary_pixels quillary_process quillary_base)
quillary_layer(platform/instance    quillary_instance    quillary_storage quillary_process)
quillary_layer(imaging              quillary_imaging     quillary_pixels quillary_base)
quillary_layer(files                quillary_files       quillary_imaging quillary_storage quillary_pixels
                                                         quillary_process quillary_base)
# The model writes the document's files, its thumbnails, its exports and the file of a dragged
# icon itself.
quillary_layer(model                quillary_model       quillary_files quillary_imaging quillary_storage
                                                         quillary_pixels quillary_process quillary_base)
quillary_layer(plugins/stringarray  StringArrayPlugin)
# The host reads the plug-in's interface header and loads it; it links nothing of it.
quillary_layer(platform/pluginhost  quillary_pluginhost  StringArrayPlugin)
quillary_qt_line()
quillary_layer(platform/gui         quillary_gui         quillary_instance quillary_storage quillary_pixels
                                                         quillary_process quillary_base)
# The file of an icon dragged out of the canvas is the document's to write (Document::draggedIcon).
quillary_layer(canvas               quillary_canvas      quillary_gui quillary_model quillary_imaging
                                                         quillary_pixels quillary_base)
quillary_layer(shell                quillary_shell       quillary_gui quillary_imaging quillary_storage
                                                         quillary_pixels quillary_base)
quillary_layer(controls             quillary_controls    quillary_gui quillary_imaging quillary_pixels)
# The document window and the other windows use neither each other nor the application; the
# document window reaches the application through an interface of its own (DocumentHost), and
# its document's files only through the model.
quillary_layer(document             quillary_document    quillary_shell quillary_controls quillary_canvas
                                                         quillary_gui quillary_model quillary_imaging
                                                         quillary_pixels)
quillary_layer(windows              quillary_windows     quillary_shell quillary_controls quillary_gui
                                                         quillary_imaging quillary_base)
quillary_layer(app                  quillary_app         quillary_document quillary_windows
                                                         quillary_pluginhost quillary_shell quillary_gui
                                                         quillary_model quillary_instance quillary_storage
                                                         quillary_pixels quillary_process quillary_base)

# ---- Using the table ------------------------------------------------------------------------

# The folders the build adds, lowest first: all of them, or those below the Qt line.
function(quillary_layer_folders with_qt out)
  set(folders "")
  foreach(target IN LISTS QUILLARY_LAYER_TARGETS)
    if(with_qt OR NOT QUILLARY_LAYER_QT_${target})
      list(APPEND folders ${QUILLARY_LAYER_FOLDER_${target}})
    endif()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Links a folder's target to the targets its row names, and puts the source folder, the one
# folder of ours on the include path, on its path.
function(quillary_link_layer target)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  foreach(used IN LISTS QUILLARY_USES_${target})
    get_target_property(type ${used} TYPE)
    if(NOT type STREQUAL "MODULE_LIBRARY")
      target_link_libraries(${target} PUBLIC ${used})
    endif()
  endforeach()
endfunction()

# Configure time: what each target links.
function(quillary_check_links)
  foreach(target IN LISTS QUILLARY_LAYER_TARGETS)
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(libs ${target} LINK_LIBRARIES)
    if(NOT libs)
      continue()
    endif()
    if(NOT QUILLARY_LAYER_QT_${target} AND "${libs}" MATCHES "Qt")
      message(FATAL_ERROR "${target} must not link Qt, being below the Qt line (it links: ${libs})")
    endif()
    foreach(lib IN LISTS libs)
      if(lib IN_LIST QUILLARY_LAYER_TARGETS AND NOT lib IN_LIST QUILLARY_USES_${target})
        message(FATAL_ERROR "${target} must not link ${lib}: the layers run one way "
                            "(see cmake/QuillaryLayers.cmake)")
      endif()
    endforeach()
  endforeach()
endfunction()

# The patterns of the files the include check reads, from the source folder: those of the
# targets given.
function(quillary_layer_sources root targets out)
  set(patterns "")
  foreach(target IN LISTS targets)
    foreach(suffix h c cpp inc)
      list(APPEND patterns ${root}/${QUILLARY_LAYER_FOLDER_${target}}/*.${suffix})
    endforeach()
  endforeach()
  set(${out} ${patterns} PARENT_SCOPE)
endfunction()

# Build time: every target of the table checks its own sources before anything of it is
# built, whenever one of them, or this table, has changed since the check last passed; so a
# forbidden include fails the build of that target and of every target built on it, whichever
# is asked for. The sources are found anew at each build, so that a new file is checked too.
# quillary_layer_check, part of every build, checks all of them.
function(quillary_add_layer_check)
  set(checks "")
  foreach(target IN LISTS QUILLARY_LAYER_TARGETS)
    if(NOT TARGET ${target})
      continue()
    endif()
    quillary_layer_sources(${CMAKE_SOURCE_DIR} ${target} patterns)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
    set(stamp ${CMAKE_BINARY_DIR}/layer-checks/${target})
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DQUILLARY_LAYERS=check -DQUILLARY_LAYER_TARGET=${target}
              -DQUILLARY_SOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/QuillaryLayers.cmake
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/layer-checks
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/cmake/QuillaryLayers.cmake
      COMMENT "Checking the includes of ${target} against the layers (cmake/QuillaryLayers.cmake)"
      VERBATIM)
    add_custom_target(${target}_layer_check DEPENDS ${stamp})
    add_dependencies(${target} ${target}_layer_check)
    list(APPEND checks ${target}_layer_check)
  endforeach()
  add_custom_target(quillary_layer_check ALL)
  add_dependencies(quillary_layer_check ${checks})
endfunction()

# The target a file belongs to, by its path from the source folder: the row of the longest
# folder that holds it; empty for files of no layer (tests, benchmarks, system headers).
function(quillary_layer_of path out)
  set(found "")
  set(longest 0)
  foreach(target IN LISTS QUILLARY_LAYER_TARGETS)
    set(folder "${QUILLARY_LAYER_FOLDER_${target}}/")
    string(LENGTH "${folder}" length)
    string(SUBSTRING "${path}" 0 ${length} start)
    if(start STREQUAL folder AND length GREATER longest)
      set(found ${target})
      set(longest ${length})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Every include of every source of the targets given against the table. Fails with one line a
# forbidden include, naming the file, the header and the rule.
function(quillary_check_includes root targets)
  quillary_layer_sources(${root} "${targets}" patterns)
  file(GLOB_RECURSE sources RELATIVE ${root} ${patterns})
  set(faults "")
  foreach(source IN LISTS sources)
    quillary_layer_of(${source} own)
    # A file of a folder within the folder of another target is that target's.
    if(NOT own IN_LIST targets)
      continue()
    endif()
    get_filename_component(folder ${source} DIRECTORY)
    file(STRINGS ${root}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"<]*[\"<]([^\">]+)[\">].*$" "\\1" name "${line}")
      # Qt's headers (<QWidget>, <QtCore/QString>) above the Qt line only.
      if(NOT QUILLARY_LAYER_QT_${own} AND name MATCHES "^Q[A-Za-z0-9]*(/|$)")
        list(APPEND faults "${source} must not include <${name}>: ${own} is below the Qt line")
        continue()
      endif()
      # The header as the compiler finds it: a quoted name next to the including file first
      # ("../app/App.h", or "Picture.h" beside the pixels' own files), then from the source
      # folder, the one folder of ours on the include path ("app/App.h", <app/App.h>).
      set(header "")
      if(line MATCHES "^[^\"<]*\"")
        cmake_path(APPEND folder ${name} OUTPUT_VARIABLE beside)
        cmake_path(NORMAL_PATH beside)
        if(NOT beside MATCHES "^\\.\\./" AND EXISTS ${root}/${beside})
          set(header ${beside})
        endif()
      endif()
      if(NOT header)
        cmake_path(NORMAL_PATH name OUTPUT_VARIABLE header)
      endif()
      if(NOT DEFINED layer_of_${header})
        quillary_layer_of(${header} layer_of_${header})
      endif()
      set(used ${layer_of_${header}})
      if(used AND NOT used STREQUAL own AND NOT used IN_LIST QUILLARY_USES_${own})
        list(APPEND faults "${source} must not include ${header} (as \"${name}\"): ${own} may not use ${used}")
      endif()
    endforeach()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "The layers run one way (cmake/QuillaryLayers.cmake):\n  ${text}")
  endif()
endfunction()

# ---- The README's table ---------------------------------------------------------------------

# The Markdown table of the layers, highest first as they stand, with the Qt line as a row of its
# own; what a folder holds is the first line of its CMakeLists.txt ("# quillary_pixels: …").
function(quillary_layer_readme_table root out)
  set(text "| folder | target | uses directly | what it holds |\n|---|---|---|---|\n")
  set(line_drawn OFF)
  set(targets ${QUILLARY_LAYER_TARGETS})
  list(REVERSE targets)
  foreach(target IN LISTS targets)
    if(NOT QUILLARY_LAYER_QT_${target} AND NOT line_drawn)
      string(APPEND text "| | | | *the Qt line: nothing below it links or includes Qt* |\n")
      set(line_drawn ON)
    endif()
    set(folder ${QUILLARY_LAYER_FOLDER_${target}})
    set(statement "")
    if(EXISTS ${root}/${folder}/CMakeLists.txt)
      file(STRINGS ${root}/${folder}/CMakeLists.txt first LIMIT_COUNT 1)
      string(REGEX REPLACE "^# ${target}: " "" statement "${first}")
      if(statement STREQUAL first)
        message(FATAL_ERROR "${folder}/CMakeLists.txt must begin with \"# ${target}: \" and what the folder holds")
      endif()
    endif()
    set(uses "")
    foreach(used IN LISTS QUILLARY_USES_${target})
      list(APPEND uses "`${QUILLARY_LAYER_FOLDER_${used}}/`")
    endforeach()
    list(JOIN uses ", " uses)
    if(NOT uses)
      set(uses "nothing of ours")
    endif()
    string(APPEND text "| `${folder}/` | `${target}` | ${uses} | ${statement} |\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The marks around the table in the README.
string(CONCAT QUILLARY_README_TABLE_START "<!-- Made from cmake/QuillaryLayers.cmake, which writes it anew: "
              "cmake -DQUILLARY_LAYERS=write-readme -P cmake/QuillaryLayers.cmake -->\n")
set(QUILLARY_README_TABLE_END "<!-- End of the table. -->\n")

# Compares the README's table with the one made from this file, or writes it (write: ON).
function(quillary_layer_readme root write)
  quillary_layer_readme_table(${root} table)
  file(READ ${root}/README.md readme)
  string(FIND "${readme}" "${QUILLARY_README_TABLE_START}" start)
  string(FIND "${readme}" "${QUILLARY_README_TABLE_END}" end)
  if(start LESS 0 OR end LESS start)
    message(FATAL_ERROR "README.md has no table of the layers between the marks that begin with "
                        "\"<!-- Made from cmake/QuillaryLayers.cmake\" and \"<!-- End of the table\"")
  endif()
  string(LENGTH "${QUILLARY_README_TABLE_START}" length)
  math(EXPR from "${start} + ${length}")
  math(EXPR count "${end} - ${from}")
  string(SUBSTRING "${readme}" ${from} ${count} written)
  if(written STREQUAL table)
    return()
  endif()
  if(write)
    string(SUBSTRING "${readme}" 0 ${from} before)
    string(SUBSTRING "${readme}" ${end} -1 after)
    file(WRITE ${root}/README.md "${before}${table}${after}")
  else()
    message(FATAL_ERROR "The README's table of the layers differs from cmake/QuillaryLayers.cmake; "
                        "write it anew with\n  cmake -DQUILLARY_LAYERS=write-readme -P cmake/QuillaryLayers.cmake\n"
                        "It should read:\n${table}")
  endif()
endfunction()

# ---- As a script ----------------------------------------------------------------------------

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT QUILLARY_SOURCE_DIR)
    get_filename_component(QUILLARY_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
  endif()
  if(QUILLARY_LAYERS STREQUAL "check")
    if(QUILLARY_LAYER_TARGET)
      if(NOT QUILLARY_LAYER_TARGET IN_LIST QUILLARY_LAYER_TARGETS)
        message(FATAL_ERROR "${QUILLARY_LAYER_TARGET} is no target of the table")
      endif()
      quillary_check_includes(${QUILLARY_SOURCE_DIR} ${QUILLARY_LAYER_TARGET})
    else()
      quillary_check_includes(${QUILLARY_SOURCE_DIR} "${QUILLARY_LAYER_TARGETS}")
    endif()
  elseif(QUILLARY_LAYERS STREQUAL "readme")
    quillary_layer_readme(${QUILLARY_SOURCE_DIR} OFF)
  elseif(QUILLARY_LAYERS STREQUAL "write-readme")
    quillary_layer_readme(${QUILLARY_SOURCE_DIR} ON)
  else()
    message(FATAL_ERROR "QUILLARY_LAYERS must be check, readme or write-readme")
  endif()
endif()
