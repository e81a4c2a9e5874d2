# Ondavix for CMake hosts: find_package(Ondavix) gives the imported target Ondavix::Ondavix for the
# host's pointer width (32 or 64 bits), with the public header and the import library of the
# host's tool chain (MSVC's .lib or MinGW's .dll.a). Ondavix_RUNTIME_DIR names the folder of the
# DLLs (Ondavix.dll and the BASS-compatible engine) to ship beside the host program.
get_filename_component(_ondavix_root "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_ondavix_width win64)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(_ondavix_width win32)
else()
  set(Ondavix_FOUND FALSE)
  set(Ondavix_NOT_FOUND_MESSAGE "Ondavix needs a 32-bit or 64-bit Windows tool chain")
  return()
endif()
if(MSVC)
  set(_ondavix_implib "${_ondavix_root}/lib/${_ondavix_width}/Ondavix.lib")
else()
  set(_ondavix_implib "${_ondavix_root}/lib/${_ondavix_width}/libOndavix.dll.a")
endif()
set(Ondavix_RUNTIME_DIR "${_ondavix_root}/bin/${_ondavix_width}")
if(NOT TARGET Ondavix::Ondavix)
  add_library(Ondavix::Ondavix SHARED IMPORTED)
  set_target_properties(Ondavix::Ondavix PROPERTIES
    IMPORTED_LOCATION "${Ondavix_RUNTIME_DIR}/Ondavix.dll"
    IMPORTED_IMPLIB "${_ondavix_implib}"
    INTERFACE_INCLUDE_DIRECTORIES "${_ondavix_root}/include")
endif()
unset(_ondavix_root)
unset(_ondavix_width)
unset(_ondavix_implib)
