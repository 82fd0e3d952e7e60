# Read by ctest after the discovered tests: the hostile-input loops are long as well as core.
if(hostile_tests)
    set_tests_properties(${hostile_tests} PROPERTIES LABELS "core;long")
endif()
