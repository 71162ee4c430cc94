# A layer is every .cpp in its folder and the topic folders below it, as one static library
# linked to the layers below it; EXCLUDE names a sub-folder that is a layer of its own.
# A layer without sources yet is an interface library, so those above can already name it.
function(vantrel_layer name dir)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "EXCLUDE" "DEPENDS")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${ARG_EXCLUDE}/")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# Every tests/<layer>/<name>_test.cpp is its own executable, linked to the layer, to the shared
# test support (tests/support/) and to the layer's own test support (tests/<layer>/support/*.cpp).
function(vantrel_layer_tests layer)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "DEPENDS")
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${layer}")
  file(GLOB support CONFIGURE_DEPENDS "${dir}/support/*.cpp")
  set(libs vantrel_${layer} ${ARG_DEPENDS} vantrel_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  if(support)
    add_library(${layer}_test_support STATIC ${support})
    target_include_directories(${layer}_test_support PUBLIC "${dir}" "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${layer}_test_support PUBLIC vantrel_${layer} ${ARG_DEPENDS} vantrel_test_support GTest::gtest GTest::gmock)
    list(PREPEND libs ${layer}_test_support)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  foreach(test ${tests})
    get_filename_component(stem "${test}" NAME_WE)
    set(target ${layer}_${stem})
    add_executable(${target} "${test}")
    target_include_directories(${target} PRIVATE "${dir}" "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} PRIVATE ${libs})
    # Tests that read files of their own (golden files) find them in their source folder.
    target_compile_definitions(${target} PRIVATE VANTREL_TEST_SOURCE_DIR="${dir}")
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 30
      PROPERTIES TIMEOUT 120
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()
