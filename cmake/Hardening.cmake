# Hardening: the program parses strings that a USB device picks for itself (product, maker,
# serial) and names that udev makes, so it is built the way a Debian package is built:
#   - fortified libc calls (-D_FORTIFY_SOURCE=2), in optimised builds only, since the checks
#     need the compiler's object sizes;
#   - a stack protector on every function with an array or a local whose address is taken
#     (-fstack-protector-strong), stack clash probes (-fstack-clash-protection) and control
#     flow guards (-fcf-protection, x86 only);
#   - a position-independent program (-fPIE, -pie), relocations read-only after start-up and
#     every symbol bound at start-up (-z relro -z now).
# Each flag is used only where the compiler (C and C++) or the linker accepts it, so gcc and
# clang both build the tree.
#
# Whoever brings flags of their own (CMAKE_C_FLAGS, CMAKE_CXX_FLAGS or
# CMAKE_EXE_LINKER_FLAGS on the command line, or CFLAGS, CXXFLAGS or LDFLAGS in the
# environment of the first configure, which CMake takes as their initial values) gets
# those flags and the build type's own, none of these: a distribution's own hardening, or a
# deliberately plain build to compare against, is not doubled or undone here.
#
# Sanitizer and fuzz builds are test instruments: they keep everything but the fortified
# calls, whose checks would stand in front of the sanitizer's own checks of the same
# accesses and hide them from it.
#
# Sets PLOVIK_HARDENED (ON when these flags apply) and PLOVIK_FORTIFIED (a generator
# expression, 1 in the configurations that get fortified calls) for the tests.
include(CheckCCompilerFlag)
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

set(PLOVIK_HARDENED OFF)
set(PLOVIK_FORTIFIED 0)

set(plovik_own_flags "")
foreach(plovik_var CMAKE_C_FLAGS CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS)
  string(STRIP "${${plovik_var}}" plovik_value)
  if(NOT plovik_value STREQUAL "")
    list(APPEND plovik_own_flags ${plovik_var})
  endif()
endforeach()
if(plovik_own_flags)
  list(JOIN plovik_own_flags ", " plovik_own_flags)
  message(STATUS "Hardening flags: none added, the build brings its own (${plovik_own_flags})")
  return()
endif()

# Adds each compile flag for the languages whose compiler accepts it.
function(plovik_harden_compile)
  foreach(flag IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER "PLOVIK_C_ACCEPTS${flag}" c_ok)
    string(MAKE_C_IDENTIFIER "PLOVIK_CXX_ACCEPTS${flag}" cxx_ok)
    check_c_compiler_flag(${flag} ${c_ok})
    check_cxx_compiler_flag(${flag} ${cxx_ok})
    if(${c_ok})
      add_compile_options($<$<COMPILE_LANGUAGE:C>:${flag}>)
    endif()
    if(${cxx_ok})
      add_compile_options($<$<COMPILE_LANGUAGE:CXX>:${flag}>)
    endif()
  endforeach()
endfunction()

plovik_harden_compile(-fstack-protector-strong -fstack-clash-protection -fcf-protection)

# Position-independent code for what goes into the program (executables and the static
# libraries they link); shared and loadable modules keep the -fPIC CMake gives them.
set(plovik_type $<TARGET_PROPERTY:TYPE>)
set(plovik_shared $<STREQUAL:${plovik_type},SHARED_LIBRARY>)
set(plovik_module $<STREQUAL:${plovik_type},MODULE_LIBRARY>)
set(plovik_in_program $<NOT:$<OR:${plovik_shared},${plovik_module}>>)
check_cxx_compiler_flag(-fPIE PLOVIK_CXX_ACCEPTS_fPIE)
check_linker_flag(CXX -pie PLOVIK_LINKER_ACCEPTS_pie)
if(PLOVIK_CXX_ACCEPTS_fPIE AND PLOVIK_LINKER_ACCEPTS_pie)
  add_compile_options($<${plovik_in_program}:-fPIE>)
  add_link_options($<$<STREQUAL:${plovik_type},EXECUTABLE>:-pie>)
endif()

foreach(plovik_z relro now)
  check_linker_flag(CXX LINKER:-z,${plovik_z} PLOVIK_LINKER_ACCEPTS_z_${plovik_z})
  if(PLOVIK_LINKER_ACCEPTS_z_${plovik_z})
    add_link_options(LINKER:-z,${plovik_z})
  endif()
endforeach()

if(PLOVIK_SANITIZE OR PLOVIK_FUZZ)
  message(STATUS "Hardening flags: on, without fortified calls (a sanitizer or fuzz build)")
else()
  # -U first: some compilers define the macro themselves, at a level of their own.
  set(PLOVIK_FORTIFIED "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options($<${PLOVIK_FORTIFIED}:-U_FORTIFY_SOURCE>
                      $<${PLOVIK_FORTIFIED}:-D_FORTIFY_SOURCE=2>)
  message(STATUS "Hardening flags: on, with fortified calls in optimised builds")
endif()
set(PLOVIK_HARDENED ON)
