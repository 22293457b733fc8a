# Each src/<folder> is one static library, zavik_<folder>, holding every .cpp of the folder.
# Each tests/<folder>/tst_<unit>.cpp is one QtTest executable registered with ctest; a folder may keep its tests
# in subfolders (tests/ui/kit/tst_palette.cpp is the executable ui_kit_tst_palette and the test ui/kit/tst_palette).

set(ZAVIK_SUBSYSTEMS model platform persistence engine scanning execution cleanup sync store channel updates app ui share)

# Precompiled Qt headers shared by all libraries and tests (kept small so a change does not rebuild the world).
add_library(zavik_pch STATIC "${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp")
target_link_libraries(zavik_pch PUBLIC Qt6::Core)
target_precompile_headers(zavik_pch PUBLIC
    <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QJsonObject> <QtCore/QJsonArray>
    <QtCore/QJsonValue> <QtCore/QDateTime> <QtCore/QUuid> <QtCore/QUrl> <expected> <optional> <functional>)

# zavik_library(<folder> [LINKS <targets...>] [EXCLUDE <file names...>])
function(zavik_library folder)
    cmake_parse_arguments(ARG "" "" "LINKS;EXCLUDE" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    foreach(_excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM _sources "${CMAKE_CURRENT_SOURCE_DIR}/${_excluded}")
    endforeach()
    set(_target zavik_${folder})
    add_library(${_target} STATIC ${_sources})
    target_include_directories(${_target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${_target} PUBLIC ${ARG_LINKS})
    target_precompile_headers(${_target} REUSE_FROM zavik_pch)
endfunction()

# zavik_tests([LINKS <targets...>] [ENVIRONMENT <VAR=value...>])
function(zavik_tests)
    cmake_parse_arguments(ARG "" "" "LINKS;ENVIRONMENT" ${ARGN})
    file(GLOB_RECURSE _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
    file(GLOB_RECURSE _support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/support_*.cpp")
    get_filename_component(_folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    # QtTest bakes the test's binary directory into a definition, so a precompiled header can only be
    # shared by tests of one folder: one per folder (its subfolders' tests are made in the same directory).
    set(_pch ${_folder}_test_pch)
    add_library(${_pch} STATIC "${PROJECT_SOURCE_DIR}/cmake/pch_dummy.cpp")
    # The tests' own libraries too, so the header is built with the definitions they compile with.
    target_link_libraries(${_pch} PUBLIC Qt6::Core Qt6::Test ${ARG_LINKS})
    target_precompile_headers(${_pch} PUBLIC
        <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QJsonObject> <QtCore/QJsonArray>
        <QtCore/QJsonValue> <QtCore/QDateTime> <QtCore/QUuid> <QtCore/QUrl> <QtTest/QTest> <expected> <optional>)
    # The folder's support code is built once for all its tests: compiled into each of them, the view
    # harness alone cost as much processor time as a dozen tests.
    set(_support_library)
    if(_support)
        set(_support_library ${_folder}_test_support)
        add_library(${_support_library} STATIC ${_support})
        target_include_directories(${_support_library} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
        target_link_libraries(${_support_library} PUBLIC Qt6::Test ${ARG_LINKS})
        target_precompile_headers(${_support_library} REUSE_FROM ${_pch})
    endif()
    foreach(_source IN LISTS _tests)
        get_filename_component(_name "${_source}" NAME_WE)
        get_filename_component(_source_dir "${_source}" DIRECTORY)
        file(RELATIVE_PATH _path "${PROJECT_SOURCE_DIR}/tests" "${_source_dir}")
        string(REPLACE "/" "_" _prefix "${_path}")
        set(_target ${_prefix}_${_name})
        add_executable(${_target} "${_source}")
        target_include_directories(${_target} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
        target_link_libraries(${_target} PRIVATE ${_support_library} Qt6::Test ${ARG_LINKS})
        target_precompile_headers(${_target} REUSE_FROM ${_pch})
        # Most tests have no class for moc outside their own file, so this file is empty; loading the
        # precompiled header for it cost a second per test.
        set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${_target}_autogen/mocs_compilation.cpp"
                                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        add_test(NAME ${_path}/${_name} COMMAND ${_target})
        set_tests_properties(${_path}/${_name} PROPERTIES
            TIMEOUT 300
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZAVIK_TEST=1;${ARG_ENVIRONMENT}")
    endforeach()
endfunction()
