# quillon_layer(NAME DIRS dir... LINKS target... [EXCLUDE regex])
#
# Makes the static library quillon_NAME from the sources of the given folders
# (not their sub-folders) and gives it a header root of its own: a folder in
# the build tree where each of its headers appears under its usual path
# ("world/Instance_Class.h"). A library sees its own root and the roots of
# the libraries it links, nothing else; the source tree itself is never on
# the include path, so including a header of a higher layer fails.
function(quillon_layer name)
  cmake_parse_arguments(L "" "EXCLUDE" "DIRS;LINKS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${root})
  set(sources "")
  foreach(dir ${L_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    file(MAKE_DIRECTORY ${root}/${dir})
    foreach(header ${headers})
      get_filename_component(header_name ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${dir}/${header_name} SYMBOLIC)
    endforeach()
  endforeach()
  if(L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${L_EXCLUDE}")
  endif()
  if(sources)
    add_library(quillon_${name} STATIC ${sources})
    target_include_directories(quillon_${name} PUBLIC ${root})
    target_link_libraries(quillon_${name} PUBLIC ${L_LINKS})
  else()
    add_library(quillon_${name} INTERFACE)
    target_include_directories(quillon_${name} INTERFACE ${root})
    target_link_libraries(quillon_${name} INTERFACE ${L_LINKS})
  endif()
endfunction()
