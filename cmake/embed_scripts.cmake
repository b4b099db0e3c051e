cmake_minimum_required(VERSION 3.25)
#Writes OUTPUT, a header with one std::string_view constant per script in INPUTS:
#src / lib / bridge / bridge.js becomes zeyo::page_scripts::bridge_js.Run with cmake - P.
    set(_body
        "// Generated from the page scripts under src/; do not edit.\n#pragma once\n\n#include "
        "<string_view>\n\nnamespace zeyo::page_scripts {\n") set(_seen "") foreach (_file IN LISTS INPUTS)
        get_filename_component(_name "${_file}" NAME)
            string(MAKE_C_IDENTIFIER "${_name}" _id) if (_id IN_LIST _seen)
                message(FATAL_ERROR "Two page scripts are named ${_name}; give one another name") endif()
                    list(APPEND _seen "${_id}") file(READ "${_file}" _source)
                        string(FIND
                               "${_source}"
                               ")zeyo_js\"" _clash) if (NOT _clash EQUAL - 1)
                            message(FATAL_ERROR "${_file} contains the raw-string delimiter )zeyo_js\"")
                                endif() string(APPEND _body
                                               "\n// ${_file}\ninline constexpr std::string_view ${_id} = "
                                               "R\"zeyo_js(${_source})zeyo_js\";\n") endforeach()
                                    string(APPEND _body
                                           "\n}  // namespace zeyo::page_scripts\n") if (EXISTS "${OUTPUT}")
                                        file(READ "${OUTPUT}" _old)
                                            endif() if (NOT "${_old}" STREQUAL "${_body}") file(WRITE
                                                                                                "${OUTPUT}"
                                                                                                "${_body}")
                                                endif()
