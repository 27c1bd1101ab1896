# The hardening Debian builds its packages with (dpkg-buildflags, hardening=+all less PIE,
# which the compiler already defaults to): checked string and memory calls, canaries in
# functions with arrays or addresses taken, and the relocations resolved at start and then
# made read-only. Only for optimized builds, since _FORTIFY_SOURCE needs the optimizer, and
# never under the sanitizers, whose own checks and interceptors fortify would get in the way
# of. A distributor who brings flags of its own (dpkg-buildflags) turns it off with
# -DVELMIRA_HARDENING=OFF.
option(VELMIRA_HARDENING "Build optimized binaries with Debian's hardening flags" ON)
if(VELMIRA_SANITIZE OR NOT VELMIRA_HARDENING)
    return()
endif()
set(velmira_optimized $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
add_compile_options($<${velmira_optimized}:-U_FORTIFY_SOURCE>
                    $<${velmira_optimized}:-D_FORTIFY_SOURCE=2>
                    $<${velmira_optimized}:-fstack-protector-strong>)
add_link_options($<${velmira_optimized}:LINKER:-z,relro,-z,now>)
