"""The message table made from the translation file: every message of each context found by
its context and source text, XML's escapes read as the characters they stand for, and a
translation file with a message left untranslated or given twice refused."""

import os
import re
import subprocess
import sys
import tempfile

MAKER = sys.argv[1]

GOOD = """<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>Report</name>
    <message>
        <source>no QR Code symbol found</source>
        <translation>QR コードのシンボルが見つかりません</translation>
    </message>
</context>
<context>
    <name>File</name>
    <message>
        <source>cannot open the file: %1</source>
        <translation>ファイルを開けません: %1</translation>
    </message>
    <message>
        <source>will not replace &apos;%1&apos; &amp; &lt;go on&gt;
on two lines</source>
        <translation>&apos;%1&apos; を置き換えません &amp; &lt;続けます&gt;
2 行で</translation>
    </message>
</context>
</TS>
"""


def make(ts_text):
    with tempfile.TemporaryDirectory() as scratch:
        ts = os.path.join(scratch, "velmira-decode_ja.ts")
        out = os.path.join(scratch, "JapaneseMessages.cpp")
        with open(ts, "w", encoding="utf-8") as f:
            f.write(ts_text)
        run = subprocess.run([sys.executable, MAKER, ts, out], capture_output=True, text=True)
        table = open(out, encoding="utf-8").read() if os.path.exists(out) else None
        return run.returncode, run.stderr, table


status, err, table = make(GOOD)
assert status == 0, err
# Sorted by context, then source text, byte by byte; each text as the translators wrote it.
rows = re.findall(r'\{R"msg\((.*?)\)msg", R"msg\((.*?)\)msg", R"msg\((.*?)\)msg"\}', table, re.S)
assert rows == [
    ("File", "cannot open the file: %1", "ファイルを開けません: %1"),
    ("File", "will not replace '%1' & <go on>\non two lines",
     "'%1' を置き換えません & <続けます>\n2 行で"),
    ("Report", "no QR Code symbol found", "QR コードのシンボルが見つかりません"),
], rows

untranslated = GOOD.replace("<translation>ファイルを開けません: %1</translation>",
                            '<translation type="unfinished"></translation>')
twice = GOOD.replace("</context>\n</TS>", """    <message>
        <source>cannot open the file: %1</source>
        <translation>開けません</translation>
    </message>
</context>
</TS>""")
for name, text, said in [("untranslated", untranslated, "untranslated message"),
                         ("given twice", twice, "message given twice")]:
    status, err, table = make(text)
    assert status != 0 and table is None, name
    assert said in err and "cannot open the file: %1" in err, (name, err)

print("message table: 3 messages found, untranslated and doubled ones refused")
