# Unity groups: the files of one group compile as a single translation unit, so that
# GoogleTest's, Qt's and JSON's templates are instantiated and compiled once a group rather
# than once a file, about half of the suites' build time. Only the files named are grouped;
# a file of no group compiles alone. The files of a group must not share a name in their
# anonymous namespaces, nor bring one into the namespace with a using-declaration.
function(velmira_unity_group target)
    get_target_property(groups ${target} VELMIRA_UNITY_GROUPS)
    if(NOT groups)
        set(groups 0)
    endif()
    math(EXPR groups "${groups} + 1")
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP
                                               VELMIRA_UNITY_GROUPS ${groups})
    set_source_files_properties(${ARGN} PROPERTIES UNITY_GROUP ${target}_${groups})
endfunction()
