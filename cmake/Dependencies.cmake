# Third-party libraries. SDL 3 and Dear ImGui are not packaged for Debian 12:
# tools/setup-deps.sh builds/unpacks them into a per-user cache, found here by
# the same default path (or KVD_DEPS_DIR). Everything else is a system package.
include_guard(GLOBAL)

if(DEFINED ENV{KVD_DEPS_DIR})
  set(_kvd_deps_default "$ENV{KVD_DEPS_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_kvd_deps_default "$ENV{XDG_CACHE_HOME}/kvd-deps")
else()
  set(_kvd_deps_default "$ENV{HOME}/.cache/kvd-deps")
endif()
set(KVD_DEPS_DIR "${_kvd_deps_default}" CACHE PATH
    "Cache of SDL 3 and Dear ImGui prepared by tools/setup-deps.sh")

# Newest complete cache entry matching a glob (setup-deps.sh writes the marker
# last, so a half-finished entry is never picked).
function(_kvd_newest_dep out glob)
  file(GLOB _candidates LIST_DIRECTORIES true "${KVD_DEPS_DIR}/${glob}")
  set(_complete "")
  foreach(_dir IN LISTS _candidates)
    if(EXISTS "${_dir}/.kvd-complete")
      list(APPEND _complete "${_dir}")
    endif()
  endforeach()
  list(SORT _complete COMPARE NATURAL ORDER DESCENDING)
  list(LENGTH _complete _count)
  if(_count GREATER 0)
    list(GET _complete 0 _newest)
    set(${out} "${_newest}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(_kvd_setup_hint "run 'bash tools/setup-deps.sh' (as root) first, or point KVD_DEPS_DIR at its cache")

# SDL 3: the system's if it has one, else the cached build.
find_package(SDL3 3.2 CONFIG QUIET)
if(NOT SDL3_FOUND)
  _kvd_newest_dep(_kvd_sdl_prefix "sdl3-*")
  if(_kvd_sdl_prefix)
    find_package(SDL3 3.2 CONFIG QUIET PATHS "${_kvd_sdl_prefix}" NO_DEFAULT_PATH)
  endif()
endif()
if(NOT SDL3_FOUND)
  message(FATAL_ERROR "SDL 3.2 or newer not found in the system nor in ${KVD_DEPS_DIR}: ${_kvd_setup_hint}")
endif()
message(STATUS "SDL ${SDL3_VERSION}: ${SDL3_DIR}")

# Dear ImGui: compiled here from the cached sources, with the SDL 3 platform
# and SDL_Renderer back ends. Its demo window, which the overlay never
# shows, is left out.
_kvd_newest_dep(_kvd_imgui_dir "imgui-*")
if(NOT _kvd_imgui_dir)
  message(FATAL_ERROR "Dear ImGui sources not found in ${KVD_DEPS_DIR}: ${_kvd_setup_hint}")
endif()
message(STATUS "Dear ImGui: ${_kvd_imgui_dir}")
add_library(imgui STATIC
  "${_kvd_imgui_dir}/imgui.cpp"
  "${_kvd_imgui_dir}/imgui_draw.cpp"
  "${_kvd_imgui_dir}/imgui_tables.cpp"
  "${_kvd_imgui_dir}/imgui_widgets.cpp"
  "${_kvd_imgui_dir}/backends/imgui_impl_sdl3.cpp"
  "${_kvd_imgui_dir}/backends/imgui_impl_sdlrenderer3.cpp")
add_library(kvd::imgui ALIAS imgui)
# SYSTEM so that the project's -Werror does not apply to ImGui's headers.
target_include_directories(imgui SYSTEM PUBLIC "${_kvd_imgui_dir}" "${_kvd_imgui_dir}/backends")
target_link_libraries(imgui PUBLIC SDL3::SDL3)
# Third-party code: its warnings are not ours to fix.
target_compile_options(imgui PRIVATE -w)
# The game links as a fixed-address, non-PIE executable.
set_target_properties(imgui PROPERTIES POSITION_INDEPENDENT_CODE OFF)

# Debian 12 packages.
if(NOT DEFINED KVD_BUILD_TESTS OR KVD_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(NOT DEFINED KVD_BUILD_BENCHMARKS OR KVD_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)

unset(_kvd_deps_default)
unset(_kvd_setup_hint)
unset(_kvd_sdl_prefix)
unset(_kvd_imgui_dir)
