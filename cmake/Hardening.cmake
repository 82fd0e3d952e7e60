# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's hardening of the programs it ships: stack protector and stack clash protection,
# checked buffer functions (they need the optimiser), format checks, read-only relocations bound
# at start, position-independent executables, control-flow protection. Not with the sanitizers,
# which do these checks their own way. Included before any target is made, so the options reach
# all of them, the table engine included.
if(TRAMVEL_SANITIZE)
    return()
endif()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
                    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro -Wl,-z,now)
# Newer Debian releases add these two as well. On Debian 12 the control-flow mark of the
# programs is lost at the link all the same (its C start-up files lack it, as every program of
# Debian 12 does), so the package test does not ask hardening-check for it.
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "TRAMVEL_HAS${flag}" has)
    check_cxx_compiler_flag(${flag} ${has})
    if(${has})
        add_compile_options(${flag})
    endif()
endforeach()
