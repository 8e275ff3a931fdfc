# The viewer module travels in every self-viewing file, so it is built for size: every library
# it links is compiled a second time with -Os and link-time optimisation into a twin
# (<library>_small) that only the module links, and unused sections are dropped at the link.
# The other programs and the tests link the libraries as they are (but for one test program,
# tests/bare/halt_probe, built both ways to compare them).

# No position-independent code (a fixed load address needs no relocations) and no run-time type
# information (the viewer asks for none): each a few per cent of the file. No exceptions either:
# the only one thrown is the program's end, which Runtime::Halt makes a jump without them, and
# the unwind tables, landing pads, cleanup code and the unwinder were near a third of the file.
# Statics in functions are set up without the thread-safe guard, whose failure path throws; the
# module sets up none on another thread.
set(QUIRN_SMALL_OPTIONS -Os -g0 -ffunction-sections -fdata-sections -flto -fno-pie -fno-rtti
    -fno-exceptions -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-threadsafe-statics)

set(QUIRN_SMALL_LINK_OPTIONS -no-pie -Wl,--gc-sections -Wl,-z,noseparate-code -s)

# The static libraries `target` links, directly or through others (`out_libs`), and what else
# it links: system libraries and interface targets that carry flags or sources (`out_other`).
function(quirn_static_closure target out_libs out_other)
  set(libs "")
  set(other "")
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    set(deps "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND deps ${direct})
      endif()
    endif()
    get_target_property(interface ${t} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND deps ${interface})
    endif()
    foreach(d ${deps})
      if(d MATCHES "^\\$<")  # a generator expression: the programs' own services, not the module's
        continue()
      elseif(TARGET ${d})
        get_target_property(dtype ${d} TYPE)
        get_target_property(dlinks ${d} INTERFACE_LINK_LIBRARIES)
        if(dtype STREQUAL "STATIC_LIBRARY" AND NOT d IN_LIST libs)
          list(APPEND libs ${d})
        elseif(dtype STREQUAL "INTERFACE_LIBRARY" AND NOT dlinks AND NOT d IN_LIST other)
          list(APPEND other ${d})  # flags and sources only (warnings, the bare runtime)
        endif()
        list(APPEND pending ${d})
      elseif(NOT d IN_LIST other)
        list(APPEND other ${d})
      endif()
    endforeach()
  endwhile()
  set(${out_libs} ${libs} PARENT_SCOPE)
  set(${out_other} ${other} PARENT_SCOPE)
endfunction()

# <library>_small: the library's sources, include folders and definitions, built for size.
function(quirn_small_twin lib)
  if(TARGET ${lib}_small)
    return()
  endif()
  get_target_property(sources ${lib} SOURCES)
  get_target_property(dir ${lib} SOURCE_DIR)
  list(TRANSFORM sources PREPEND ${dir}/ REGEX "^[^/]")
  add_library(${lib}_small STATIC EXCLUDE_FROM_ALL ${sources})
  # The final values, what the library's own links bring included.
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
    set_property(TARGET ${lib}_small PROPERTY ${property} "$<TARGET_PROPERTY:${lib},${property}>")
    set_property(TARGET ${lib}_small PROPERTY INTERFACE_${property} "$<TARGET_PROPERTY:${lib},INTERFACE_${property}>")
  endforeach()
  target_compile_options(${lib}_small PRIVATE ${QUIRN_SMALL_OPTIONS})
  # The original's generated sources are made by its own rules.
  add_dependencies(${lib}_small ${lib})
endfunction()

function(quirn_small_module target)
  quirn_static_closure(${target} libs other)
  set(twins "")
  foreach(lib ${libs})
    quirn_small_twin(${lib})
    list(APPEND twins ${lib}_small)
  endforeach()
  list(JOIN twins "," group)
  set_property(TARGET ${target} PROPERTY LINK_LIBRARIES "$<LINK_GROUP:RESCAN,${group}>" ${other})
  target_compile_options(${target} PRIVATE ${QUIRN_SMALL_OPTIONS})
  # The C++ runtime's throwing helpers, made to end the program without a throw.
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/runtime/without_exceptions.cpp)
  target_link_options(${target} PRIVATE ${QUIRN_SMALL_OPTIONS} -flto=4 ${QUIRN_SMALL_LINK_OPTIONS}
                      -static-libstdc++ -static-libgcc)
endfunction()
