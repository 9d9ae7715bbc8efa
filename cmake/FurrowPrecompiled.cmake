# Precompiled standard headers for the layer libraries. Almost every source includes several of
# these, and parsing them is a good part of a small file's compile time. Only the standard library
# goes in: our own headers and the third-party ones (nlohmann/json, Bullet, SDL) stay out, so the
# layering checks still see every include of ours.
#
# GCC accepts a precompiled header only where the macros and options it was built with match, so
# layers whose flags are the same share one (REUSE_FROM); the others build their own.
set(FURROW_PRECOMPILED_STD
  <algorithm> <array> <cmath> <cstdint> <cstdlib> <filesystem> <fstream> <functional> <limits>
  <map> <memory> <optional> <set> <sstream> <string> <string_view> <unordered_map> <utility>
  <variant> <vector>)

# furrow_precompile(TARGET [FROM other-target] [HEADERS header...])
function(furrow_precompile target)
  cmake_parse_arguments(P "" "FROM" "HEADERS" ${ARGN})
  if(P_FROM)
    target_precompile_headers(${target} REUSE_FROM ${P_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${FURROW_PRECOMPILED_STD} ${P_HEADERS})
  endif()
endfunction()
