# Helpers shared by the layer CMakeLists files.

# Warnings for our own code; generated and third-party code does not get them.
function(brisko_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Collects the .cpp files below DIR, leaving out every file named main.cpp. Files in a folder named web/
# are the browser's backends (Emscripten headers): only the browser build takes them.
function(brisko_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER found EXCLUDE REGEX "/main\\.cpp$")
  if(NOT EMSCRIPTEN)
    foreach(file IN LISTS found)
      file(RELATIVE_PATH relative ${dir} ${file})
      if(relative MATCHES "(^|/)web/")
        list(REMOVE_ITEM found ${file})
      endif()
    endforeach()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A static library for one layer: public headers under DIR/include, private sources elsewhere under DIR.
function(brisko_layer target dir)
  brisko_sources(srcs ${dir})
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${dir}/include PRIVATE ${dir})
  brisko_warnings(${target})
endfunction()
