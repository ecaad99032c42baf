# The fuzz build: every target is compiled with libFuzzer's coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer, so the fuzzers steer by the coverage of the code they reach and catch
# its faults, not only those of their own harness files. The fuzz targets link libFuzzer itself.

# Coverage and sanitizers for every target below the top folder (call it before the layers).
macro(brisko_fuzz_instrument)
  # -O1: an unoptimised build runs several times fewer inputs a second; asserts stay on.
  add_compile_options(-O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endmacro()

# clang 14's function-type check misfires on the resume and destroy parts it splits out of a
# coroutine (they carry the signature of the coroutine, not the one they are called through), so the
# sources that define coroutines go without it. Walks every target below dir.
function(brisko_fuzz_exempt_coroutines dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(src ${sources})
      if(NOT src MATCHES "\\.cpp$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${src})
        set(src ${source_dir}/${src})
      endif()
      if(EXISTS ${src})
        file(STRINGS ${src} coroutine REGEX "co_await|co_return|co_yield" LIMIT_COUNT 1)
        if(coroutine)
          set_property(SOURCE ${src} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
                       -fno-sanitize=function)
        endif()
      endif()
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    brisko_fuzz_exempt_coroutines(${sub})
  endforeach()
endfunction()
