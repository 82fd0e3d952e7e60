# SPDX-License-Identifier: GPL-3.0-or-later
# The table engine: SQLCipher built from its amalgamation (fetched by scripts/fetch-sqlcipher.sh)
# as a static library over OpenSSL's libcrypto. Nothing of the system's libsqlite3 or
# libsqlcipher is linked.
set(TRAMVEL_SQLCIPHER_DIR "${PROJECT_SOURCE_DIR}/third_party/sqlcipher-6.0.0"
    CACHE PATH "Folder holding the SQLCipher amalgamation (sqlite3.c, sqlite3.h)")
set(TRAMVEL_SQLCIPHER_SHA256 2ba87bbc92caf02c0ac640198c537c24bdda899a18bbba289f3d3f44d56795e4)

set(_amalgamation "${TRAMVEL_SQLCIPHER_DIR}/sqlite3.c")
if(NOT EXISTS "${_amalgamation}")
    message(FATAL_ERROR "Falta ${_amalgamation}: ejecute scripts/fetch-sqlcipher.sh (o make deps)")
endif()
file(SHA256 "${_amalgamation}" _sha)
if(NOT _sha STREQUAL TRAMVEL_SQLCIPHER_SHA256)
    message(FATAL_ERROR "${_amalgamation} no es el esperado (SHA-256 ${_sha})")
endif()

add_library(tramvel_sqlcipher STATIC "${_amalgamation}")
target_include_directories(tramvel_sqlcipher SYSTEM PUBLIC "${TRAMVEL_SQLCIPHER_DIR}")
target_compile_definitions(tramvel_sqlcipher
    PUBLIC SQLITE_HAS_CODEC
    PRIVATE SQLCIPHER_CRYPTO_OPENSSL SQLITE_TEMP_STORE=2 SQLITE_OMIT_LOAD_EXTENSION
            SQLITE_EXTRA_INIT=sqlcipher_extra_init SQLITE_EXTRA_SHUTDOWN=sqlcipher_extra_shutdown
            SQLITE_DEFAULT_MMAP_SIZE=0 SQLITE_MAX_MMAP_SIZE=0 _GNU_SOURCE
            # Table files open to the group as far as the process's mask allows: the mask keeps
            # them private, except in an office's shared folder.
            SQLITE_DEFAULT_FILE_PERMISSIONS=0660)
# The amalgamation uses fixed-width types before it includes <stdint.h> itself.
target_compile_options(tramvel_sqlcipher PRIVATE -include stdint.h -w)
set_target_properties(tramvel_sqlcipher PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF AUTORCC OFF)
find_package(Threads REQUIRED)
target_link_libraries(tramvel_sqlcipher PUBLIC OpenSSL::Crypto Threads::Threads ${CMAKE_DL_LIBS} m)
