# The exports netprobe.h declares: the name of every function declared with NETPROBE_API. Every check
# of the built library's export table compares against this list, so the header is the only place
# that names them.
function(netprobe_declared_exports out_var)
  set(header ${PROJECT_SOURCE_DIR}/netprobe/include/netprobe.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(STRINGS ${header} declarations REGEX "^[ \t]*NETPROBE_API[ \t]")
  set(names)
  foreach(declaration IN LISTS declarations)
    if(declaration MATCHES "([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\(")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "no NETPROBE_API declarations found in ${header}")
  endif()
  set(${out_var} ${names} PARENT_SCOPE)
endfunction()
