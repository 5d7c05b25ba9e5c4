# Every header under src/ compiles alone: one small object a header, whose source includes only
# that header, outside the unity batches and without the precompiled header, either of which would
# lend it the declarations it forgot to include. Unoptimised and without line tables, as only the
# compile is asked for.
file(GLOB_RECURSE emberlode_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src
     ${PROJECT_SOURCE_DIR}/src/*.h)
set(emberlode_header_sources)
foreach(header ${emberlode_headers})
  set(source ${PROJECT_BINARY_DIR}/header_check/${header}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
  list(APPEND emberlode_header_sources ${source})
endforeach()
add_library(header_check OBJECT ${emberlode_header_sources})
set_target_properties(header_check PROPERTIES UNITY_BUILD OFF)
target_compile_options(header_check PRIVATE -O0 -g0)
# The libraries' include folders and the third-party headers they bring.
foreach(library core platform rules resources render world entities covenants server audio client ui tools)
  if(TARGET ${library})
    target_link_libraries(header_check PRIVATE ${library})
  endif()
endforeach()
