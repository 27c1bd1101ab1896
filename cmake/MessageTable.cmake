# velmira_message_table(OUTPUT): the source file OUTPUT, velmira-decode's Japanese messages as
# a table (cli/MessageTable.h), made at build time from the translation file the translators
# edit; the build stops at a message left untranslated.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(velmira_message_sources ${CMAKE_CURRENT_LIST_DIR}/../cli/translations)
function(velmira_message_table output)
    add_custom_command(OUTPUT ${output}
                       COMMAND Python3::Interpreter
                               ${velmira_message_sources}/message_table.py
                               ${velmira_message_sources}/velmira-decode_ja.ts ${output}
                       DEPENDS ${velmira_message_sources}/velmira-decode_ja.ts
                               ${velmira_message_sources}/message_table.py
                       VERBATIM)
endfunction()
