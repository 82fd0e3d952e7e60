# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix with `cmake --install`, then runs the installed
# programs from there: `tramvel-admin init` makes a database, and `tramvel`, started by a user
# who cannot write its program directory, makes its database in $XDG_DATA_HOME and runs until
# it is stopped. cmake -DBUILD_DIR=... -DWORK=... -P InstallTest.cmake
function(fail text)
    message(FATAL_ERROR "${text}")
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    fail("cmake --install failed: ${err}")
endif()

foreach(f bin/tramvel bin/tramvel-admin share/applications/tramvel.desktop
          share/icons/hicolor/16x16/apps/tramvel.png share/icons/hicolor/48x48/apps/tramvel.png
          share/icons/hicolor/256x256/apps/tramvel.png share/man/man1/tramvel-admin.1.gz
          share/man/man1/tramvel.1.gz share/doc/tramvel/copyright share/doc/tramvel/changelog.gz)
    if(NOT EXISTS ${prefix}/${f})
        fail("not installed: ${f}")
    endif()
endforeach()
file(READ ${prefix}/share/applications/tramvel.desktop desktop)
foreach(line "Exec=tramvel" "Icon=tramvel" "Categories=Office;Finance;")
    string(FIND "${desktop}" "${line}" at)
    if(at EQUAL -1)
        fail("the desktop entry lacks ${line}")
    endif()
endforeach()
execute_process(COMMAND gzip -dc ${prefix}/share/man/man1/tramvel-admin.1.gz OUTPUT_VARIABLE man)
foreach(command init importar alta declarar exportar verificar reparar actualizar
                preparar-actualizacion)
    string(FIND "${man}" ".SS ${command}\n" at)
    if(at EQUAL -1)
        fail("the man page does not describe ${command}")
    endif()
endforeach()
# Descriptions are filled to the reader's terminal, not set as the help's long lines.
if(NOT man MATCHES "\\.SS actualizar\n\\.nf\n[^\n]*\n\\.fi\n\\.PP\nReemplaza")
    fail("the description of actualizar is not a filled paragraph:\n${man}")
endif()

# tramvel-admin init, from the prefix.
execute_process(COMMAND ${prefix}/bin/tramvel-admin init ${WORK}/datos
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB tables ${WORK}/datos/*.DB)
list(LENGTH tables count)
if(NOT rc EQUAL 0 OR NOT count EQUAL 18)
    fail("tramvel-admin init: status ${rc}, ${count} tables: ${out}${err}")
endif()

# tramvel, by a user who cannot write the program directory: root writes anywhere, so as root
# the program runs as nobody; otherwise the directory is made read-only.
set(home ${WORK}/home)
file(MAKE_DIRECTORY ${home})
file(CHMOD ${WORK} ${home} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
           GROUP_WRITE GROUP_EXECUTE WORLD_READ WORLD_WRITE WORLD_EXECUTE)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(runas)
if(uid STREQUAL "0")
    set(runas setpriv --reuid=65534 --regid=65534 --clear-groups)
else()
    file(CHMOD ${prefix}/bin DIRECTORY_PERMISSIONS OWNER_READ OWNER_EXECUTE GROUP_READ
               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env HOME=${home} XDG_CONFIG_HOME=${home}/config
            XDG_DATA_HOME=${home}/data XDG_RUNTIME_DIR=${home} QT_QPA_PLATFORM=offscreen
            ${runas} ${prefix}/bin/tramvel
    TIMEOUT 15 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT uid STREQUAL "0")
    file(CHMOD ${prefix}/bin DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
               GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
# Still running when stopped: it waits at the date check, the first thing it shows.
if(NOT rc MATCHES "timeout")
    fail("tramvel ended by itself (${rc}): ${out}${err}")
endif()
file(GLOB tables ${home}/data/tramvel/Base/*.DB)
list(LENGTH tables count)
if(NOT count EQUAL 18)
    fail("tramvel made ${count} table files in XDG_DATA_HOME: ${out}${err}")
endif()
if(EXISTS ${prefix}/bin/Base)
    fail("tramvel wrote its database beside the program")
endif()
file(READ ${home}/config/tramvel/engine.ini ini)
string(FIND "${ini}" "${home}/data/tramvel/Base" at)
if(at EQUAL -1)
    fail("the alias does not point at XDG_DATA_HOME: ${ini}")
endif()
