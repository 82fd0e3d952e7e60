# SPDX-License-Identifier: GPL-3.0-or-later
# The sanitizer build (make test-sanitize): AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer over every target made here, the table engine included. Qt and the
# system's libraries are not instrumented. Included before any target is made, so the options
# reach all of them.
option(TRAMVEL_SANITIZE "Build everything with -fsanitize=address,undefined" OFF)
if(NOT TRAMVEL_SANITIZE)
    return()
endif()

# -O1 with line tables only: the quickest build plus run that still names file:line in the
# reports. They come after the build type's flags, so they win over them.
add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=all -O1 -g1)
add_link_options(-fsanitize=address,undefined)
# Every executable, whatever folder makes it, gets the hook that files UBSan's reports.
add_library(tramvel_ubsan_report_hook INTERFACE)
target_sources(tramvel_ubsan_report_hook INTERFACE
    "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${PROJECT_SOURCE_DIR}/tests/sanitize/UbsanReportHook.cpp>")
link_libraries(tramvel_ubsan_report_hook)

# ctest reads this file before it runs anything, so every test and every program a test starts
# (tramvel-admin, the checker of outside table files, tramvel itself) inherits the options.
# Reports go to files in one folder: a report in a child process would otherwise only turn into
# an exit status its parent may well expect (a refused file). scripts/sanitizer-reports.sh fails
# when that folder holds any report.
set(TRAMVEL_SANITIZER_REPORTS "${PROJECT_BINARY_DIR}/sanitizer-reports")
configure_file(${CMAKE_CURRENT_LIST_DIR}/SanitizeTestEnvironment.cmake.in
               ${PROJECT_BINARY_DIR}/SanitizeTestEnvironment.cmake @ONLY)
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
             ${PROJECT_BINARY_DIR}/SanitizeTestEnvironment.cmake)
