# The glTF output's libraries for the Windows build. tinygltf, nlohmann-json
# and stb are header-only: the build machine's own headers (Debian's
# packages) reach the cross compiler through a folder of links to them alone,
# never through all of /usr/include, whose system headers are not Windows';
# their code is compiled in one translation unit of ours. The tessellator is
# Windows' glu32, through mingw's import library.
set(ZAF_HOST_INCLUDE /usr/include CACHE PATH "Where the build machine keeps the header-only libraries")
set(ZAF_CROSS_INCLUDE ${CMAKE_BINARY_DIR}/cross-include)
set(ZAF_CROSS_HEADERS tiny_gltf.h:tiny_gltf.h nlohmann:nlohmann
    stb_image.h:stb/stb_image.h stb_image_write.h:stb/stb_image_write.h)
file(MAKE_DIRECTORY ${ZAF_CROSS_INCLUDE})
set(ZAF_CROSS_HEADERS_FOUND ON)
foreach(pair IN LISTS ZAF_CROSS_HEADERS)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 link)
  list(GET pair 1 source)
  if(EXISTS ${ZAF_HOST_INCLUDE}/${source})
    file(CREATE_LINK ${ZAF_HOST_INCLUDE}/${source} ${ZAF_CROSS_INCLUDE}/${link} SYMBOLIC)
  else()
    set(ZAF_CROSS_HEADERS_FOUND OFF)
  endif()
endforeach()

if(ZAF_CROSS_HEADERS_FOUND)
  set(TINYGLTF_INCLUDE_DIR ${ZAF_CROSS_INCLUDE})
  set(NLOHMANN_JSON_INCLUDE_DIR ${ZAF_CROSS_INCLUDE})
  set(STB_INCLUDE_DIR ${ZAF_CROSS_INCLUDE})
  # Their code, built once with their own warnings left alone.
  add_library(zaf_library_code STATIC ${CMAKE_SOURCE_DIR}/src/gltf/library_code.cpp)
  target_include_directories(zaf_library_code SYSTEM PRIVATE ${ZAF_CROSS_INCLUDE})
  target_compile_options(zaf_library_code PRIVATE -w)
  set(TINYGLTF_LIBRARY zaf_library_code)
  set(STB_LIBRARY zaf_library_code)
endif()
find_path(GLU_INCLUDE_DIR GL/glu.h)
find_library(GLU_LIBRARY glu32)

# The mesh codec of the page's compressed model: Debian's source package of
# the version the Linux build links (tools/windows-sources.sh fetches it), so
# that both builds write the same page.
set(ZAF_MESHOPTIMIZER_SOURCE ${CMAKE_BINARY_DIR}/meshoptimizer-source CACHE PATH
    "Debian's meshoptimizer source for the Windows build")
if(NOT EXISTS ${ZAF_MESHOPTIMIZER_SOURCE}/src/meshoptimizer.h)
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/tools/windows-sources.sh ${ZAF_MESHOPTIMIZER_SOURCE}
                  RESULT_VARIABLE ZAF_MESHOPTIMIZER_FETCHED)
endif()
if(EXISTS ${ZAF_MESHOPTIMIZER_SOURCE}/src/meshoptimizer.h)
  file(GLOB ZAF_MESHOPTIMIZER_FILES ${ZAF_MESHOPTIMIZER_SOURCE}/src/*.cpp)
  add_library(zaf_meshoptimizer STATIC ${ZAF_MESHOPTIMIZER_FILES})
  target_include_directories(zaf_meshoptimizer SYSTEM INTERFACE ${ZAF_MESHOPTIMIZER_SOURCE}/src)
  target_compile_options(zaf_meshoptimizer PRIVATE -w)
  add_library(meshoptimizer::meshoptimizer ALIAS zaf_meshoptimizer)
  set(meshoptimizer_FOUND ON)
else()
  message(WARNING "The Windows build's page holds its model uncompressed: "
                  "tools/windows-sources.sh found no meshoptimizer source")
endif()
