# The optimised builds are hardened as Debian builds its packages
# (dpkg-buildflags with DEB_BUILD_MAINT_OPTIONS=hardening=+all: fortified
# functions, strong stack protector, read-only relocations bound at once,
# PIE), plus the stack clash and control flow protections that
# hardening-check also looks for. Fortified functions need optimisation, so a
# Debug build (the sanitize preset's) keeps plain flags, and the fuzz build
# keeps its sanitizers alone.
if(ZEMBRAX_FUZZ)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(optimised "$<NOT:$<CONFIG:Debug>>")
set(hardening_flags -fstack-protector-strong -Wformat -Werror=format-security)
# Not every target architecture has these two.
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "ZEMBRAX_HAS${flag}" result)
  check_cxx_compiler_flag(${flag} ${result})
  if(${result})
    list(APPEND hardening_flags ${flag})
  endif()
endforeach()
# A compiler that fortifies by default would warn of the redefinition.
add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;${hardening_flags}>")
add_link_options("$<${optimised}:LINKER:-z,relro;LINKER:-z,now>")
