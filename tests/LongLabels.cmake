# SPDX-License-Identifier: GPL-3.0-or-later
# Read by ctest after the discovered tests: the long loops carry both labels.
if(core_long_TESTS)
    set_tests_properties(${core_long_TESTS} PROPERTIES LABELS "core;long")
endif()
