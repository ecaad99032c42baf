# Helpers shared by the layer CMakeLists files.

# Warnings for our own code; generated and third-party code does not get them.
function(brisko_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Collects the .cpp files below DIR, leaving out every file named main.cpp. Files in a folder named web
# are the browser's backends: only the Emscripten build takes them, and it leaves out the files named
# after NATIVE_ONLY (paths relative to DIR), the desktop backends they replace.
function(brisko_sources out dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" NATIVE_ONLY)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.cpp)
  list(FILTER found EXCLUDE REGEX "(^|/)main\\.cpp$")
  if(EMSCRIPTEN)
    list(REMOVE_ITEM found ${arg_NATIVE_ONLY})
  else()
    list(FILTER found EXCLUDE REGEX "(^|/)web/")
  endif()
  list(TRANSFORM found PREPEND ${dir}/)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A static library for one layer: public headers under DIR/include, private sources elsewhere under DIR.
# NATIVE_ONLY as for brisko_sources.
function(brisko_layer target dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" NATIVE_ONLY)
  brisko_sources(srcs ${dir} NATIVE_ONLY ${arg_NATIVE_ONLY})
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${dir}/include PRIVATE ${dir})
  brisko_warnings(${target})
endfunction()
