#!/usr/bin/env python3
"""Writes velmira-decode's Japanese messages, read from the Qt Linguist file the translators
edit, as a C++ table sorted by context and source text, for a program that reads them
without Qt. Refuses a message whose translation is missing, unfinished or empty."""

import os
import sys
import xml.etree.ElementTree as ElementTree


def literal(text):
    # A raw string whose delimiter the text cannot hold.
    delimiter = "msg"
    while ")" + delimiter + '"' in text:
        delimiter += "x"
    return 'R"%s(%s)%s"' % (delimiter, text, delimiter)


def main(ts_path, out_path):
    entries = {}
    for context in ElementTree.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source")
            translation = message.find("translation")
            if translation is None or translation.get("type") or not translation.text:
                sys.exit("%s: %s: untranslated message: %r" % (ts_path, name, source))
            key = (name.encode(), source.encode())
            if key in entries:
                sys.exit("%s: %s: message given twice: %r" % (ts_path, name, source))
            entries[key] = translation.text
    rows = "".join(
        "    {%s, %s, %s},\n" % (literal(c.decode()), literal(s.decode()), literal(t))
        for (c, s), t in sorted(entries.items()))
    text = ("// Generated from %s by message_table.py; edit the translation file.\n"
            '#include "cli/MessageTable.h"\n\n'
            "namespace velmira::cli {\n\n"
            "const TranslatedMessage kJapaneseMessages[] = {\n%s};\n"
            "const std::size_t kJapaneseMessageCount = std::size(kJapaneseMessages);\n\n"
            "}  // namespace velmira::cli\n" % (ts_path.rsplit("/", 1)[-1], rows))
    temporary = out_path + ".new"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(temporary, out_path)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
