# Include roots: a project header is included by its path from the repository
# root ("lineconf/clsGeneral.h", "platform/telephony/TelephonyCall.h"), or by
# its bare name from a file of its own folder.
#
# A library does not put its source folder on the include path (that would
# let its users reach the folder's subfolders too, and two folders' headers of
# the same name would depend on the order of include folders). Instead each
# source folder gets an include root in the build, holding links to the
# headers of exactly that folder under their repository path:
#   build/include_roots/platform.telephony/platform/telephony/TelephonyCall.h
# A target sees the headers of the folders whose libraries it links, and
# nothing else of the project. (Per folder rather than per library: a header
# includes its neighbours by bare name, and those must resolve beside it.)
# Which folder may use which is checked by the test LayeringCheck
# (tests/layering).

set(IVR_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include_roots)

# ivr_include_root(<source folder> <out var>): the include root of one source
# folder, made on the first call of each configure run. The build configures
# again when a header is added to or removed from the folder.
function(ivr_include_root folder out)
  file(RELATIVE_PATH prefix ${CMAKE_SOURCE_DIR} ${folder})
  string(REPLACE "/" "." name ${prefix})
  set(root ${IVR_INCLUDE_ROOTS}/${name})
  get_property(made GLOBAL PROPERTY IVR_INCLUDE_ROOT_MADE_${name})
  if(NOT made)
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${prefix})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*.h)
    foreach(header ${headers})
      file(CREATE_LINK ${folder}/${header} ${root}/${prefix}/${header} SYMBOLIC)
    endforeach()
    set_property(GLOBAL PROPERTY IVR_INCLUDE_ROOT_MADE_${name} TRUE)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# ivr_export_headers(<target> [SUBFOLDERS <folder>...]): the headers of the
# folder of the calling CMakeLists.txt, and of the named subfolders of it whose
# sources the same library builds, for <target> and everything that links it.
function(ivr_export_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SUBFOLDERS")
  ivr_include_root(${CMAKE_CURRENT_SOURCE_DIR} root)
  target_include_directories(${target} PUBLIC ${root})
  foreach(subfolder ${arg_SUBFOLDERS})
    ivr_include_root(${CMAKE_CURRENT_SOURCE_DIR}/${subfolder} root)
    target_include_directories(${target} PUBLIC ${root})
  endforeach()
endfunction()
