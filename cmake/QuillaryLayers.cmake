# The layers run one way. Each of our library targets may link (and its sources include) only
# the targets listed for it below; configuring fails when a target links, or a source file
# includes a header of, a target it may not use. Below the Qt line (quillary_core,
# quillary_pluginhost) nothing links Qt.

set(QUILLARY_MAY_USE_quillary_core "")
set(QUILLARY_MAY_USE_quillary_pluginhost "")
set(QUILLARY_MAY_USE_StringArrayPlugin "")
set(QUILLARY_MAY_USE_quillary_gui quillary_core)
set(QUILLARY_MAY_USE_quillary_canvas quillary_gui quillary_core)
set(QUILLARY_MAY_USE_quillary_shell quillary_gui quillary_core)
set(QUILLARY_MAY_USE_quillary_controls quillary_gui quillary_core)
# The document window and the other windows use neither each other nor the application.
set(QUILLARY_MAY_USE_quillary_document
    quillary_shell quillary_controls quillary_canvas quillary_gui quillary_core)
set(QUILLARY_MAY_USE_quillary_windows quillary_shell quillary_controls quillary_gui quillary_core)
set(QUILLARY_MAY_USE_quillary_app
    quillary_document quillary_windows quillary_shell quillary_controls quillary_canvas
    quillary_gui quillary_pluginhost quillary_core)
set(QUILLARY_LAYER_TARGETS
    quillary_core quillary_pluginhost StringArrayPlugin quillary_gui quillary_canvas quillary_shell
    quillary_controls quillary_document quillary_windows quillary_app)

# The target a source file or header belongs to, by its path from the source folder; empty for
# files of no layer (tests, benchmarks, the plug-in's interface header, which the host reads).
function(quillary_layer_of path out)
  set(target "")
  if(path MATCHES "^imaging/IconCanvas\\.")
    set(target quillary_canvas)
  elseif(path MATCHES "^(platform/core|imaging|files|model)/")
    set(target quillary_core)
  elseif(path MATCHES "^platform/pluginhost/")
    set(target quillary_pluginhost)
  elseif(path MATCHES "^platform/gui/")
    set(target quillary_gui)
  elseif(path MATCHES "^(shell|controls|document|windows|app)/")
    set(target quillary_${CMAKE_MATCH_1})
  endif()
  set(${out} "${target}" PARENT_SCOPE)
endfunction()

function(quillary_check_layers)
  # Links.
  foreach(target IN LISTS QUILLARY_LAYER_TARGETS)
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(libs ${target} LINK_LIBRARIES)
    if(NOT libs)
      continue()
    endif()
    if(target MATCHES "^(quillary_core|quillary_pluginhost|StringArrayPlugin)$" AND "${libs}" MATCHES "Qt")
      message(FATAL_ERROR "${target} must not link Qt (it links: ${libs})")
    endif()
    foreach(lib IN LISTS libs)
      if(lib IN_LIST QUILLARY_LAYER_TARGETS AND NOT lib IN_LIST QUILLARY_MAY_USE_${target})
        message(FATAL_ERROR "${target} must not link ${lib}: the layers run one way "
                            "(see cmake/QuillaryLayers.cmake)")
      endif()
    endforeach()
  endforeach()

  # Includes.
  file(GLOB_RECURSE sources RELATIVE ${CMAKE_SOURCE_DIR}
       ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/*.cpp
       ${CMAKE_SOURCE_DIR}/imaging/*.h ${CMAKE_SOURCE_DIR}/imaging/*.cpp
       ${CMAKE_SOURCE_DIR}/files/*.h ${CMAKE_SOURCE_DIR}/files/*.cpp
       ${CMAKE_SOURCE_DIR}/model/*.h ${CMAKE_SOURCE_DIR}/model/*.cpp
       ${CMAKE_SOURCE_DIR}/shell/*.h ${CMAKE_SOURCE_DIR}/shell/*.cpp
       ${CMAKE_SOURCE_DIR}/controls/*.h ${CMAKE_SOURCE_DIR}/controls/*.cpp
       ${CMAKE_SOURCE_DIR}/document/*.h ${CMAKE_SOURCE_DIR}/document/*.cpp
       ${CMAKE_SOURCE_DIR}/windows/*.h ${CMAKE_SOURCE_DIR}/windows/*.cpp
       ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/app/*.cpp)
  foreach(source IN LISTS sources)
    quillary_layer_of(${source} own)
    get_filename_component(folder ${source} DIRECTORY)
    file(STRINGS ${CMAKE_SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"<]*[\"<]([^\">]+)[\">].*$" "\\1" name "${line}")
      # The header as the compiler finds it: a quoted name next to the including file first
      # ("../app/App.h", or "IconCanvas.h" beside the core's imaging files), then from the
      # source folder, the one folder of ours on the include path ("app/App.h", <app/App.h>).
      set(header "")
      if(line MATCHES "^[^\"<]*\"")
        cmake_path(APPEND folder ${name} OUTPUT_VARIABLE beside)
        cmake_path(NORMAL_PATH beside)
        if(NOT beside MATCHES "^\\.\\./" AND EXISTS ${CMAKE_SOURCE_DIR}/${beside})
          set(header ${beside})
        endif()
      endif()
      if(NOT header)
        cmake_path(NORMAL_PATH name OUTPUT_VARIABLE header)
      endif()
      quillary_layer_of(${header} used)
      if(used AND NOT used STREQUAL own AND NOT used IN_LIST QUILLARY_MAY_USE_${own})
        message(FATAL_ERROR "${source} must not include ${header} (as \"${name}\"): ${own} may not use ${used} "
                            "(see cmake/QuillaryLayers.cmake)")
      endif()
    endforeach()
  endforeach()
endfunction()
