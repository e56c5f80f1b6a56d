# The install as the README gives it, into a fresh prefix: afterwards the desktop knows the
# program there, so that "gio open" and a file manager's double-click open a document or a
# picture in it; a staged install (DESTDIR) leaves the databases to its package.
#
#   cmake -DBUILD=<build tree> -DTREE=<scratch folder> -P InstallTest.cmake
foreach(tool IN ITEMS update-mime-database update-desktop-database gio)
  find_program(path_${tool} ${tool})
  if(NOT path_${tool})
    message(FATAL_ERROR "${tool} is missing (packages shared-mime-info, desktop-file-utils, libglib2.0-bin)")
  endif()
endforeach()
file(REMOVE_RECURSE "${TREE}")
set(prefix "${TREE}/prefix")

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}"
                RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(failed)
  message(FATAL_ERROR "the install failed: ${said}")
endif()
# As a user whose data and programs are all in the prefix, with the system's types besides.
set(user "${CMAKE_COMMAND}" -E env "PATH=${prefix}/bin:$ENV{PATH}" "HOME=${TREE}/home"
    "XDG_DATA_HOME=${prefix}/share" "XDG_DATA_DIRS=/usr/local/share:/usr/share"
    "XDG_CONFIG_HOME=${TREE}/home/config" "XDG_CONFIG_DIRS=${TREE}/home/no-config")
foreach(type IN ITEMS application/x-quillary-document image/png)
  execute_process(COMMAND ${user} "${path_gio}" mime ${type} OUTPUT_VARIABLE apps ERROR_VARIABLE apps)
  if(NOT apps MATCHES "Default application for [^\n]*${type}[^\n]*: quillary.desktop")
    message(FATAL_ERROR "after the install, ${type} does not open in the program:\n${apps}")
  endif()
endforeach()
# Named as a document (an empty file would be taken for empty text whatever its name).
file(WRITE "${TREE}/Doc.qlr" "not read")
execute_process(COMMAND ${user} "${path_gio}" info -a standard::content-type "${TREE}/Doc.qlr" OUTPUT_VARIABLE info)
if(NOT info MATCHES "application/x-quillary-document")
  message(FATAL_ERROR "after the install, a .qlr file is not a Quillary document:\n${info}")
endif()

# A package's staged install: the files, and no database made in the stage.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${TREE}/stage" "${CMAKE_COMMAND}" --install "${BUILD}"
                        --prefix /usr RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(failed OR NOT EXISTS "${TREE}/stage/usr/share/applications/quillary.desktop")
  message(FATAL_ERROR "the staged install failed: ${said}")
endif()
foreach(made IN ITEMS share/applications/mimeinfo.cache share/mime/mime.cache)
  if(EXISTS "${TREE}/stage/usr/${made}")
    message(FATAL_ERROR "the staged install made ${made}, which the package's scripts make")
  endif()
endforeach()
file(REMOVE_RECURSE "${TREE}")
