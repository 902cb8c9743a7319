# Fault tests under Wine (Windows only): a busy flag left by a dead process,
# an installer killed without releasing the hook, a burst of keys. They use
# the end-to-end driver and recording target of this directory.
if(NOT WIN32 OR NOT TARGET varnex_wine_driver OR NOT COMMAND varnex_add_gtest)
  return()
endif()

add_library(varnex_wine_fault_support STATIC ${CMAKE_CURRENT_LIST_DIR}/fault_support.cpp)
target_link_libraries(varnex_wine_fault_support PUBLIC varnex_wine_driver)
varnex_target_warnings(varnex_wine_fault_support)

add_executable(varnex-fault-peer ${CMAKE_CURRENT_LIST_DIR}/fault_peer.cpp)
target_link_libraries(varnex-fault-peer PRIVATE varnex_wine_fault_support)
varnex_target_warnings(varnex-fault-peer)

add_executable(wine_fault_tests ${CMAKE_CURRENT_LIST_DIR}/fault_test.cpp)
target_link_libraries(wine_fault_tests PRIVATE varnex_wine_fault_support varnex_typist)
add_dependencies(wine_fault_tests Varnex varnex-target varnex-fault-peer)
varnex_add_gtest(wine_fault_tests)
set_tests_properties(wine_fault_tests PROPERTIES TIMEOUT 300)

set_target_properties(varnex-fault-peer wine_fault_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                                    ${CMAKE_BINARY_DIR}/bin)
