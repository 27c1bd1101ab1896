<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>Options</name>
    <message>
        <source>one JSON object per FILE and line, in the order given</source>
        <translation>FILE ごとに JSON オブジェクトを 1 行ずつ、
指定の順に出力する</translation>
    </message>
    <message>
        <source>read each FILE as a 24-bit BMP as it stands, without
converting it</source>
        <translation>各 FILE を変換せず、そのまま 24 ビット BMP として読む</translation>
    </message>
    <message>
        <source>read the FILEs after those named from LIST, one per line;
a LIST of '-' is standard input</source>
        <translation>指定した FILE に続けて、LIST から 1 行に 1 つずつ
FILE を読む。LIST が '-' なら標準入力</translation>
    </message>
    <message>
        <source>the names in LIST end in a NUL byte, not a newline;
with --raw, each symbol's data end in one</source>
        <translation>LIST の名前は改行ではなく NUL バイトで終わる。
--raw では各シンボルのデータの後に NUL を書く</translation>
    </message>
    <message>
        <source>decode with N workers (default: one per usable core)</source>
        <translation>N 個のワーカーで読み取る
（既定: 使えるコアごとに 1 つ）</translation>
    </message>
    <message>
        <source>the memory the workers' pictures may take together;
K, M, G for KiB, MiB, GiB (default: a quarter of the
physical memory, at most 4G); a worker waits while it is
spent, and a picture that alone needs more is an error</source>
        <translation>ワーカーの画像が合わせて使えるメモリ。K、M、G で
KiB、MiB、GiB（既定: 物理メモリの 4 分の 1、
最大 4G）。使い切るとワーカーは待ち、1 枚でこれを
超える画像はエラーになる</translation>
    </message>
    <message>
        <source>give up a FILE still being read after SECONDS, as an
error of that FILE alone (default: 60; 0: no limit)</source>
        <translation>読み取りが SECONDS 秒を過ぎても終わらない FILE を
あきらめ、その FILE だけのエラーにする（既定: 60、
0 なら制限なし）</translation>
    </message>
    <message>
        <source>no warnings and no progress line on standard error;
errors are still told</source>
        <translation>標準エラー出力に警告も進行状況も出さない。
エラーは出す</translation>
    </message>
    <message>
        <source>start each line of text with the FILE's name and ': '</source>
        <translation>テキストの各行の先頭に FILE の名前と ': ' を付ける</translation>
    </message>
    <message>
        <source>write each symbol's data bytes as the symbol stores them
(byte data as they are, Kanji as Shift-JIS, numeric and
alphanumeric as ASCII), with no character set; with
several symbols or FILEs, the bytes of each end in a
newline (in NUL with --null)</source>
        <translation>各シンボルのデータを、シンボルに格納されたとおりの
バイトで書く（バイトデータはそのまま、漢字は
Shift-JIS、数字と英数字は ASCII）。文字コードの
変換はしない。複数のシンボルや FILE では、それぞれの
バイトの後に改行を書く（--null では NUL）</translation>
    </message>
    <message>
        <source>show the progress line on standard error</source>
        <translation>標準エラー出力に進行状況の行を表示する</translation>
    </message>
    <message>
        <source>never show it (default: shown when standard error is a
terminal and more than one FILE is read)</source>
        <translation>進行状況を表示しない（既定: 標準エラー出力が端末で、
2 つ以上の FILE を読むときに表示）</translation>
    </message>
    <message>
        <source>read as the designed reader does: the exact locator,
byte data as shift-jis, ECI, FNC1, structured append
and Hanzi giving result -1 (default: the full profile:
--locate auto, --byte-encoding auto, --eci, Hanzi read);
the options below override either profile</source>
        <translation>設計どおりに読む: exact の位置検出、バイトデータは
shift-jis、ECI・FNC1・構造的連接・Hanzi は結果 -1
（既定は full プロファイル: --locate auto、
--byte-encoding auto、--eci、Hanzi も読む）。
以下のオプションはどちらのプロファイルより優先する</translation>
    </message>
    <message>
        <source>exact: the symbol alone in the picture; anywhere: every
symbol whose finder patterns lie upright or turned by
quarter turns, light on dark too, each read verified;
auto (the default): exact, and anywhere when that gives
no intact read; the full profile then tries the photo
locator (finder patterns at any angle, under a
perspective) where nothing verified, and looks for Micro
QR symbols beside</source>
        <translation>exact: 画像中にシンボルが 1 つだけある。anywhere:
ファインダパターンが正立または 90 度単位で回転した
すべてのシンボル（明暗反転も）を、読み取りを検証して
読む。auto（既定）: exact で読み、誤り訂正符号と
一致しなければ anywhere。full プロファイルは、
どれも検証に通らなければ photo の位置検出（任意の
角度・透視のファインダパターン）も試し、マイクロ QR
のシンボルも並べて探す</translation>
    </message>
    <message>
        <source>read byte-mode data as shift-jis (the designed profile's),
utf-8, iso-8859-1, or auto (the full profile's): utf-8
when a segment is valid UTF-8 beyond ASCII, else shift-jis</source>
        <translation>バイトモードのデータを読む文字コード: shift-jis
（designed プロファイルの既定）、utf-8、iso-8859-1、
auto（full プロファイルの既定: ASCII 以外を含む
正しい UTF-8 なら utf-8、それ以外は shift-jis）</translation>
    </message>
    <message>
        <source>follow ECI headers (as the full profile does): 3
(ISO-8859-1), 20 (Shift-JIS), 26 (UTF-8) and 27 (US-ASCII)
set the byte encoding of the segments after them; without
it under --classic, or at any other designator, decoding
stops there with result -1</source>
        <translation>ECI ヘッダに従う（full プロファイルと同じ）: 3
（ISO-8859-1）、20（Shift-JIS）、26（UTF-8）、
27（US-ASCII）がその後のセグメントのバイトの文字
コードを決める。--classic でこれがないとき、または
ほかの指定子では、そこで結果 -1 として読み取りを止める</translation>
    </message>
    <message>
        <source>correct the symbol with its own error correction before
decoding (the full profile's default); a symbol damaged
beyond correction is an error</source>
        <translation>読み取る前に、シンボル自身の誤り訂正符号で訂正する
（full プロファイルの既定）。訂正しきれないほど損傷した
シンボルはエラーになる</translation>
    </message>
    <message>
        <source>correct nothing: a read that is not intact is an error,
its text unverified (--classic corrects nothing unless
asked, and prints such a text with a warning)</source>
        <translation>訂正しない: 誤り訂正符号と一致しない読み取りはエラーになり、
その文字列は未検証となる（--classic は指定しない限り訂正せず、
そうした文字列を警告付きで出力する）</translation>
    </message>
    <message>
        <source>let the exact locator read symbols whose modules are not
a whole number of pixels (zoomed or resized pictures),
from about 1.2 px</source>
        <translation>モジュールが整数ピクセルでないシンボル（拡大縮小した
画像）も exact の位置検出で読む。約 1.2 px から</translation>
    </message>
    <message>
        <source>exit 1 also when a read stops at an unsupported mode</source>
        <translation>未対応のモードで止まった読み取りでも、終了
ステータスを 1 にする</translation>
    </message>
    <message>
        <source>put the symbols of each Structured Append message read in
the FILEs together in the order of their sequence, and
print the message once, when every part was read and its
parity holds; a message short of a part or whose parity
fails is an error</source>
        <translation>FILE で読んだ構造的連接のメッセージごとに、シンボルを
順番どおりにつなぎ、すべての部分が読めてパリティが
合うときにメッセージを 1 度だけ出力する。部分が欠けた
メッセージやパリティが合わないメッセージはエラー</translation>
    </message>
    <message>
        <source>print a short report per FILE (format, blocks, segments)
instead of its text</source>
        <translation>FILE ごとに、文字列の代わりに短い報告（形式情報、
ブロック、セグメント）を出力する</translation>
    </message>
    <message>
        <source>show control characters in texts and names as escapes
(\n, \t, \x1b, \u009b, \\), as is done when the
output is a terminal</source>
        <translation>テキストと名前の制御文字をエスケープで表示する
（\n、\t、\x1b、\u009b、\\）。出力が端末の
ときは常にそうする</translation>
    </message>
    <message>
        <source>write DIR/PATH.annotated.png, a picture of the modules as
read, for every FILE whose codewords were read; PATH is
the FILE's path from the current directory</source>
        <translation>コードワードを読めた FILE ごとに、読み取ったとおりの
モジュールの画像 DIR/PATH.annotated.png を書く。
PATH はカレントディレクトリから見た FILE のパス</translation>
    </message>
    <message>
        <source>read only these pages of each PDF or SVG: numbers and
ranges from 1, such as 1-3,7 or 5- (default: every page,
at most 1,000 a document)</source>
        <translation>PDF や SVG のうち、これらのページだけを読む。1 から
数えた番号と範囲で、1-3,7 や 5- のように書く（既定:
すべてのページ、1 文書につき 1,000 ページまで）</translation>
    </message>
    <message>
        <source>show this text</source>
        <translation>この説明を表示する</translation>
    </message>
    <message>
        <source>show the version</source>
        <translation>バージョンを表示する</translation>
    </message>
    <message>
        <source>Usage: velmira-decode [OPTION]... FILE...
       velmira-decode [OPTION]... --files-from LIST [FILE]...
Reads the QR Code symbols in each picture, PDF or SVG FILE and prints
the text each carries, one line a symbol, in reading order, page by
page. A FILE of '-' is read from standard input. A FILE that is a
directory stands for every picture, PDF and SVG under it, found by
content and taken in sorted path order.
</source>
        <translation>使い方: velmira-decode [オプション]... FILE...
        velmira-decode [オプション]... --files-from LIST [FILE]...
画像・PDF・SVG の FILE ごとに QR コードのシンボルを読み取り、各シンボルの
文字列をページ順・読み取り順に、1 シンボル 1 行で出力します。
FILE が '-' のときは標準入力から読みます。FILE がディレクトリのときは、
その下のすべての画像・PDF・SVG（内容で判別し、パスの順に並べたもの）を読みます。
</translation>
    </message>
    <message>
        <source>Every read is checked against the symbol's own error correction, which corrects
it (--no-correct: never); a corrected read gets a warning on standard error,
and a symbol damaged beyond correction prints no text: its message goes to
standard error, and --json keeps its text apart as unverifiedText. --classic
corrects nothing unless asked (--correct) and prints a read that is not intact
with a warning. No picture file over 1 GiB is read.
</source>
        <translation>読み取りはすべてシンボル自身の誤り訂正符号と照合し、その符号で訂正します
（--no-correct では訂正しません）。訂正した読み取りには標準エラー出力に警告を出し、
訂正しきれないほど損傷したシンボルの文字列は出力しません。そのメッセージは
標準エラー出力に出し、--json はその文字列を unverifiedText として別に残します。
--classic は指定しない限り（--correct）訂正せず、一致しない読み取りを警告付きで
出力します。1 GiB を超える画像ファイルは読みません。
</translation>
    </message>
    <message>
        <source>Exit status: 0 when every FILE was decoded and every read is intact or
corrected; 1 when a read is damaged beyond correction or, with --no-correct or
--classic, not intact (with --strict, also when one stops at an unsupported
mode), a FILE was rejected or failed, a directory or LIST held no picture, or
output could not be written; 2 for a usage error; 3 when no FILE held a symbol
that could be found and nothing else went wrong.
</source>
        <translation>終了ステータス:
  0  すべての FILE を読み取り、どの読み取りも誤り訂正符号と一致したか
     訂正できた
  1  訂正しきれないほど損傷した読み取りがあった（--no-correct と --classic
     では、一致しない読み取りも。--strict では、未対応のモードで止まった
     読み取りも）、FILE が拒否されたか失敗した、ディレクトリや LIST に
     画像がなかった、または出力を書き込めなかった
  2  使い方の誤り
  3  どの FILE にも見つかるシンボルがなく、ほかに問題もなかった
</translation>
    </message>
    <message>
        <source>Bash completes the options and their files once the package is installed
(/usr/share/bash-completion/completions/velmira-decode).
</source>
        <translation>パッケージを入れると、bash がオプションとそのファイル名を補完します
（/usr/share/bash-completion/completions/velmira-decode）。
</translation>
    </message>
    <message>
        <source>%1 and %2 cannot be given together</source>
        <translation>%1 と %2 は同時に指定できません</translation>
    </message>
    <message>
        <source>--files-from may be given only once</source>
        <translation>--files-from は 1 回しか指定できません</translation>
    </message>
    <message>
        <source>--jobs takes a number of workers from 1 to %1, not '%2'</source>
        <translation>--jobs にはワーカー数を 1 から %1 で指定してください（'%2' は使えません）</translation>
    </message>
    <message>
        <source>--memory-limit takes a number of bytes, with K, M or G for KiB, MiB or GiB, not '%1'</source>
        <translation>--memory-limit にはバイト数を指定してください（KiB、MiB、GiB は K、M、G。'%1' は使えません）</translation>
    </message>
    <message>
        <source>unknown byte encoding '%1' (shift-jis, utf-8, iso-8859-1 or auto)</source>
        <translation>不明なバイト文字コード '%1' です（shift-jis、utf-8、iso-8859-1、auto のいずれか）</translation>
    </message>
    <message>
        <source>unknown locator '%1' (exact, anywhere or auto)</source>
        <translation>不明な位置検出 '%1' です（exact、anywhere、auto のいずれか）</translation>
    </message>
    <message>
        <source>--pages takes pages from 1 and ranges of them, such as 1-3,7 or 5-, not '%1'</source>
        <translation>--pages には 1 から数えたページ番号とその範囲を 1-3,7 や 5- のように指定してください（'%1' は使えません）</translation>
    </message>
    <message>
        <source>--annotate needs a DIR</source>
        <translation>--annotate には DIR が必要です</translation>
    </message>
    <message>
        <source>unknown option '%1'</source>
        <translation>不明なオプション '%1' です</translation>
    </message>
    <message>
        <source>option '%1' needs a value</source>
        <translation>オプション '%1' には値が必要です</translation>
    </message>
    <message>
        <source>no FILE given</source>
        <translation>FILE が指定されていません</translation>
    </message>
    <message>
        <source>standard input cannot be both the list of files and a FILE</source>
        <translation>標準入力をファイルの一覧と FILE の両方にはできません</translation>
    </message>
    <message>
        <source>--timeout takes a number of seconds from 0 to %1, not '%2'</source>
        <translation>--timeout には秒数を 0 から %1 で指定してください（'%2' は使えません）</translation>
    </message>
</context>
<context>
    <name>Usage</name>
    <message>
        <source>Try 'velmira-decode --help'.</source>
        <translation>詳しくは 'velmira-decode --help' を実行してください。</translation>
    </message>
</context>
<context>
    <name>Batch</name>
    <message>
        <source>no picture in the directory</source>
        <translation>ディレクトリに画像がありません</translation>
    </message>
    <message>
        <source>cannot read the list of files '-': standard input is closed</source>
        <translation>ファイルの一覧 '-' を読めません: 標準入力が閉じています</translation>
    </message>
    <message>
        <source>cannot read the list of files '%1': %2</source>
        <translation>ファイルの一覧 '%1' を読めません: %2</translation>
    </message>
    <message>
        <source>cannot read the directory: %1</source>
        <translation>ディレクトリを読めません: %1</translation>
    </message>
    <message>
        <source>cannot read the list of files: %1</source>
        <translation>ファイルの一覧を読めません: %1</translation>
    </message>
    <message>
        <source>no FILE in the list</source>
        <translation>一覧に FILE がありません</translation>
    </message>
    <message>
        <source>the list of files '%1', line %2: a NUL byte in a name; --null reads a list of names that end in NUL</source>
        <translation>ファイルの一覧 '%1' の %2 行目: 名前に NUL バイトがあります。NUL で終わる名前の一覧は --null で読みます</translation>
    </message>
    <message>
        <source>the list of files '%1', line %2: a name longer than PATH_MAX (%3 bytes): '%4...'</source>
        <translation>ファイルの一覧 '%1' の %2 行目: 名前 '%4...' が PATH_MAX（%3 バイト）を超えています</translation>
    </message>
    <message>
        <source>the list of files '%1' names no file in %2 bytes from line %3</source>
        <translation>ファイルの一覧 '%1' には、%3 行目から %2 バイトの間にファイル名がありません</translation>
    </message>
</context>
<context>
    <name>Output</name>
    <message>
        <source>standard output</source>
        <translation>標準出力</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>warning: %1</source>
        <translation>警告: %1</translation>
    </message>
    <message>
        <source>symbol %1: warning: %2</source>
        <translation>シンボル %1: 警告: %2</translation>
    </message>
    <message>
        <source>cannot write the annotated picture: %1</source>
        <translation>注釈付きの画像を書き込めません: %1</translation>
    </message>
    <message>
        <source>the format information is damaged, and the symbol is damaged beyond correction</source>
        <translation>形式情報が損傷し、シンボルは訂正できないほど損傷しています</translation>
    </message>
    <message>
        <source>the format information and %1 of %2 codewords damaged and corrected</source>
        <translation>形式情報と %2 個中 %1 個のコードワードが損傷していたので訂正しました</translation>
    </message>
    <message>
        <source>the format information is damaged and corrected</source>
        <translation>形式情報が損傷していたので訂正しました</translation>
    </message>
    <message>
        <source>the format information is damaged; the text may be wrong; --correct reads it</source>
        <translation>形式情報が損傷しています。文字列が誤っている可能性があります。--correct で読めます</translation>
    </message>
    <message>
        <source>the format information and %1 of %2 codewords damaged (correctable); the text may be wrong; --correct reads it corrected</source>
        <translation>形式情報と %2 個中 %1 個のコードワードが損傷しています（訂正可能）。文字列が誤っている可能性があります。--correct で訂正して読めます</translation>
    </message>
    <message>
        <source>damaged beyond correction</source>
        <translation>訂正できないほど損傷しています</translation>
    </message>
    <message>
        <source>%1 of %2 codewords damaged and corrected</source>
        <translation>%2 個中 %1 個のコードワードが損傷していたので訂正しました</translation>
    </message>
    <message>
        <source>the format information is damaged; the text may be wrong</source>
        <translation>形式情報が損傷しています。文字列が誤っている可能性があります</translation>
    </message>
    <message>
        <source>%1 of %2 codewords damaged (correctable); the text may be wrong; --correct reads it corrected</source>
        <translation>%2 個中 %1 個のコードワードが損傷しています（訂正可能）。文字列が誤っている可能性があります。--correct で訂正して読めます</translation>
    </message>
    <message>
        <source>no QR Code symbol found</source>
        <translation>QR コードのシンボルが見つかりません</translation>
    </message>
    <message>
        <source>a QR Code symbol was found but its data cannot be decoded</source>
        <translation>QR コードのシンボルは見つかりましたが、データを復号できません</translation>
    </message>
    <message>
        <source>a QR Code symbol was found but it is damaged; --correct may read it</source>
        <translation>QR コードのシンボルは見つかりましたが、損傷しています。--correct で読める可能性があります</translation>
    </message>
    <message>
        <source>a QR Code symbol was found but it is damaged beyond correction</source>
        <translation>QR コードのシンボルは見つかりましたが、訂正できないほど損傷しています</translation>
    </message>
    <message>
        <source>part %1 of %2 of a Structured Append message (parity %3)</source>
        <translation>構造的連接のメッセージの %2 個中 %1 番目の部分（パリティ %3）</translation>
    </message>
    <message>
        <source>symbol %1: %2</source>
        <translation>シンボル %1: %2</translation>
    </message>
</context>
<context>
    <name>Rejection</name>
    <message>
        <source>abnormal shape</source>
        <translation>形状異常</translation>
    </message>
    <message>
        <source>the width and the height differ</source>
        <translation>縦横のサイズが異なります</translation>
    </message>
    <message>
        <source>abnormal size</source>
        <translation>サイズ異常</translation>
    </message>
    <message>
        <source>the number of modules is abnormal</source>
        <translation>モジュール数が異常です</translation>
    </message>
    <message>
        <source>the size is too large</source>
        <translation>サイズが大きすぎます</translation>
    </message>
</context>
<context>
    <name>Progress</name>
    <message>
        <source>%1/%2 pictures</source>
        <translation>%1/%2 枚</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>残り %1</translation>
    </message>
</context>
<context>
    <name>File</name>
    <message>
        <source>cannot open the file: %1</source>
        <translation>ファイルを開けません: %1</translation>
    </message>
    <message>
        <source>cannot load the Qt module that reads this file: %1</source>
        <translation>このファイルを読む Qt のモジュールを読み込めません: %1</translation>
    </message>
    <message>
        <source>cannot examine the file: %1</source>
        <translation>ファイルを調べられません: %1</translation>
    </message>
    <message>
        <source>cannot read the file: %1</source>
        <translation>ファイルを読めません: %1</translation>
    </message>
    <message>
        <source>no longer a regular file</source>
        <translation>通常のファイルではなくなっています</translation>
    </message>
    <message>
        <source>the file holds %1 bytes; no picture file over 1 GiB is read</source>
        <translation>ファイルは %1 バイトあります。1 GiB を超える画像ファイルは読みません</translation>
    </message>
    <message>
        <source>the file holds %1 bytes; the memory limit is %2 bytes</source>
        <translation>ファイルは %1 バイトあります。メモリの上限は %2 バイトです</translation>
    </message>
    <message>
        <source>the data goes on past %1 bytes; no picture file over 1 GiB is read</source>
        <translation>データが %1 バイトを超えて続いています。1 GiB を超える画像ファイルは読みません</translation>
    </message>
    <message>
        <source>the data goes on past %1 bytes; the memory limit is %2 bytes</source>
        <translation>データが %1 バイトを超えて続いています。メモリの上限は %2 バイトです</translation>
    </message>
    <message>
        <source>the bitmap of %1 bytes needs about %2 bytes to decode; the memory limit is %3 bytes</source>
        <translation>%1 バイトのビットマップを読み取るには約 %2 バイト必要です。メモリの上限は %3 バイトです</translation>
    </message>
    <message>
        <source>a picture whose header gives no size needs about %1 bytes to decode; the memory limit is %2 bytes</source>
        <translation>ヘッダにサイズのない画像を読み取るには約 %1 バイト必要です。メモリの上限は %2 バイトです</translation>
    </message>
    <message>
        <source>the picture of %1 × %2 px needs about %3 bytes to decode; the memory limit is %4 bytes</source>
        <translation>%1 × %2 px の画像を読み取るには約 %3 バイト必要です。メモリの上限は %4 バイトです</translation>
    </message>
    <message>
        <source>the document of %1 bytes needs about %2 bytes to decode; the memory limit is %3 bytes</source>
        <translation>%1 バイトの文書を読み取るには約 %2 バイト必要です。メモリの上限は %3 バイトです</translation>
    </message>
    <message>
        <source>a page of %1 × %2 px needs about %3 bytes to decode; the memory limit is %4 bytes</source>
        <translation>%1 × %2 px のページを読み取るには約 %3 バイト必要です。メモリの上限は %4 バイトです</translation>
    </message>
    <message>
        <source>the %1 has %2 page; --pages chooses none of them</source>
        <translation>%1 のページは %2 ページで、--pages はそのどれも選んでいません</translation>
    </message>
    <message>
        <source>the %1 has %2 pages; --pages chooses none of them</source>
        <translation>%1 のページは %2 ページで、--pages はそのどれも選んでいません</translation>
    </message>
    <message>
        <source>page %1: %2</source>
        <translation>%1 ページ目: %2</translation>
    </message>
    <message>
        <source>standard input: %1</source>
        <translation>標準入力: %1</translation>
    </message>
    <message>
        <source>standard input is the list of files</source>
        <translation>標準入力はファイルの一覧です</translation>
    </message>
    <message>
        <source>will not replace '%1': it is one of the files read</source>
        <translation>'%1' は読み取るファイルの 1 つなので置き換えません</translation>
    </message>
    <message>
        <source>the module grid is not a symbol of its version</source>
        <translation>モジュールの格子がそのバージョンのシンボルの形になっていません</translation>
    </message>
    <message>
        <source>no page was read</source>
        <translation>読めたページがありません</translation>
    </message>
    <message>
        <source>cannot load the picture: %1</source>
        <translation>画像を読み込めません: %1</translation>
    </message>
    <message>
        <source>cannot load the picture: %1 (%2)</source>
        <translation>画像を読み込めません: %1（%2）</translation>
    </message>
    <message>
        <source>cannot load the picture: Unsupported image format</source>
        <translation>画像を読み込めません: 対応していない画像形式です</translation>
    </message>
    <message>
        <source>cannot load the picture: Unsupported image format (%1)</source>
        <translation>画像を読み込めません: 対応していない画像形式です（%1）</translation>
    </message>
    <message>
        <source>cannot load the picture: Unable to read image data</source>
        <translation>画像を読み込めません: 画像データを読めません</translation>
    </message>
    <message>
        <source>cannot load the picture: Unable to read image data (%1)</source>
        <translation>画像を読み込めません: 画像データを読めません（%1）</translation>
    </message>
    <message>
        <source>cannot load the picture: the BMP holds %1 bytes, its header needs %2</source>
        <translation>画像を読み込めません: BMP は %1 バイトですが、ヘッダによれば %2 バイト必要です</translation>
    </message>
    <message>
        <source>cannot load the picture: more than 2 GB of data</source>
        <translation>画像を読み込めません: データが 2 GB を超えています</translation>
    </message>
    <message>
        <source>cannot write an empty picture as BMP</source>
        <translation>空の画像は BMP として書けません</translation>
    </message>
    <message>
        <source>picture too large for a BMP file</source>
        <translation>BMP ファイルにするには大きすぎる画像です</translation>
    </message>
    <message>
        <source>not enough memory to convert the picture</source>
        <translation>画像を変換するメモリが足りません</translation>
    </message>
    <message>
        <source>cannot save the picture as %1: %2</source>
        <translation>画像を %1 として保存できません: %2</translation>
    </message>
    <message>
        <source>cannot encode the PNG: %1</source>
        <translation>PNG を符号化できません: %1</translation>
    </message>
    <message>
        <source>cannot read the PDF: more than 2 GB of data</source>
        <translation>PDF を読めません: データが 2 GB を超えています</translation>
    </message>
    <message>
        <source>cannot read the PDF: it is damaged or not a PDF</source>
        <translation>PDF を読めません: 壊れているか、PDF ではありません</translation>
    </message>
    <message>
        <source>cannot read the PDF: it is encrypted and needs a password</source>
        <translation>PDF を読めません: 暗号化されていて、パスワードが必要です</translation>
    </message>
    <message>
        <source>cannot read the PDF: it holds no page</source>
        <translation>PDF を読めません: ページがありません</translation>
    </message>
    <message>
        <source>cannot read page %1 of the PDF</source>
        <translation>PDF の %1 ページ目を読めません</translation>
    </message>
    <message>
        <source>page %1 of the PDF has no area</source>
        <translation>PDF の %1 ページ目は面積がありません</translation>
    </message>
    <message>
        <source>cannot draw page %1 of the PDF</source>
        <translation>PDF の %1 ページ目を描画できません</translation>
    </message>
    <message>
        <source>cannot read the SVG: more than 2 GB of data</source>
        <translation>SVG を読めません: データが 2 GB を超えています</translation>
    </message>
    <message>
        <source>cannot read the SVG: %1 at line %2</source>
        <translation>SVG を読めません: %2 行目: %1</translation>
    </message>
    <message>
        <source>cannot read the SVG: Qt cannot draw it</source>
        <translation>SVG を読めません: Qt で描画できません</translation>
    </message>
    <message>
        <source>cannot read the SVG: it has no area</source>
        <translation>SVG を読めません: 面積がありません</translation>
    </message>
    <message>
        <source>not enough memory to draw the SVG</source>
        <translation>SVG を描画するメモリが足りません</translation>
    </message>
    <message>
        <source>cannot make a file in '%1': %2</source>
        <translation>'%1' にファイルを作れません: %2</translation>
    </message>
    <message>
        <source>cannot create the directory '%1': %2</source>
        <translation>ディレクトリ '%1' を作成できません: %2</translation>
    </message>
    <message>
        <source>cannot create the directory '%1': a link is in its place, and it is not followed</source>
        <translation>ディレクトリ '%1' を作成できません: その場所にリンクがあり、リンクはたどりません</translation>
    </message>
    <message>
        <source>cannot open the directory '%1': %2</source>
        <translation>ディレクトリ '%1' を開けません: %2</translation>
    </message>
    <message>
        <source>cannot write '%1': not a path of plain names</source>
        <translation>'%1' を書き込めません: 普通の名前だけからなるパスではありません</translation>
    </message>
    <message>
        <source>cannot write '%1': %2</source>
        <translation>'%1' を書き込めません: %2</translation>
    </message>
    <message>
        <source>the file holds %1 bytes; the memory limit is %2 bytes, %3 of them held by standard input</source>
        <translation>ファイルは %1 バイトあります。メモリの上限は %2 バイトで、そのうち %3 バイトは標準入力が使っています</translation>
    </message>
    <message>
        <source>the data goes on past %1 bytes; the memory limit is %2 bytes, %3 of them held by standard input</source>
        <translation>データが %1 バイトを超えて続いています。メモリの上限は %2 バイトで、そのうち %3 バイトは標準入力が使っています</translation>
    </message>
    <message>
        <source>the bitmap of %1 bytes needs about %2 bytes to decode; the memory limit is %3 bytes, %4 of them held by standard input</source>
        <translation>%1 バイトのビットマップを読み取るには約 %2 バイト必要です。メモリの上限は %3 バイトで、そのうち %4 バイトは標準入力が使っています</translation>
    </message>
    <message>
        <source>a picture whose header gives no size needs about %1 bytes to decode; the memory limit is %2 bytes, %3 of them held by standard input</source>
        <translation>ヘッダにサイズのない画像を読み取るには約 %1 バイト必要です。メモリの上限は %2 バイトで、そのうち %3 バイトは標準入力が使っています</translation>
    </message>
    <message>
        <source>the picture of %1 × %2 px needs about %3 bytes to decode; the memory limit is %4 bytes, %5 of them held by standard input</source>
        <translation>%1 × %2 px の画像を読み取るには約 %3 バイト必要です。メモリの上限は %4 バイトで、そのうち %5 バイトは標準入力が使っています</translation>
    </message>
    <message>
        <source>the document of %1 bytes needs about %2 bytes to decode; the memory limit is %3 bytes, %4 of them held by standard input</source>
        <translation>%1 バイトの文書を読み取るには約 %2 バイト必要です。メモリの上限は %3 バイトで、そのうち %4 バイトは標準入力が使っています</translation>
    </message>
    <message>
        <source>a page of %1 × %2 px needs about %3 bytes to decode; the memory limit is %4 bytes, %5 of them held by standard input</source>
        <translation>%1 × %2 px のページを読み取るには約 %3 バイト必要です。メモリの上限は %4 バイトで、そのうち %5 バイトは標準入力が使っています</translation>
    </message>
    <message>
        <source>a picture of %1 × %2 px needs about %3 bytes to decode; the memory limit is %4 bytes</source>
        <translation>%1 × %2 px の 1 枚の画像を読み取るには約 %3 バイト必要です。メモリの上限は %4 バイトです</translation>
    </message>
    <message>
        <source>a picture of %1 × %2 px needs about %3 bytes to decode; the memory limit is %4 bytes, %5 of them held by standard input</source>
        <translation>%1 × %2 px の 1 枚の画像を読み取るには約 %3 バイト必要です。メモリの上限は %4 バイトで、そのうち %5 バイトは標準入力が使っています</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>ファイルが空です</translation>
    </message>
    <message>
        <source>the data goes on past the memory limit of %1 bytes</source>
        <translation>データがメモリの上限の %1 バイトを超えて続いています</translation>
    </message>
    <message>
        <source>gave up after %1 s</source>
        <translation>%1 秒で読み取りをあきらめました</translation>
    </message>
    <message>
        <source>the file holds %1 picture; --pages chooses none of them</source>
        <translation>ファイルの画像は %1 枚で、--pages はそのどれも選んでいません</translation>
    </message>
    <message>
        <source>the file holds %1 pictures; --pages chooses none of them</source>
        <translation>ファイルの画像は %1 枚で、--pages はそのどれも選んでいません</translation>
    </message>
    <message>
        <source>the %1 has %2 pages, more than the %3 read at once; choose some with --pages</source>
        <translation>%1 は %2 ページあり、一度に読む %3 ページを超えています。--pages でページを選んでください</translation>
    </message>
    <message>
        <source>the %1 has %2 pages and --pages chooses %3 of them, more than the %4 read at once; choose fewer</source>
        <translation>%1 は %2 ページあり、--pages が選んだ %3 ページは一度に読む %4 ページを超えています。選ぶページを減らしてください</translation>
    </message>
    <message>
        <source>the file holds %1 pictures, more than the %2 read at once; choose some with --pages</source>
        <translation>ファイルの画像は %1 枚あり、一度に読む %2 枚を超えています。--pages で画像を選んでください</translation>
    </message>
    <message>
        <source>the file holds %1 pictures and --pages chooses %2 of them, more than the %3 read at once; choose fewer</source>
        <translation>ファイルの画像は %1 枚あり、--pages が選んだ %2 枚は一度に読む %3 枚を超えています。選ぶ画像を減らしてください</translation>
    </message>
    <message>
        <source>the %1 has %2 pages to read, more than the %3 read at once</source>
        <translation>%1 には読むページが %2 ページあり、一度に読む %3 ページを超えています</translation>
    </message>
    <message>
        <source>picture %1: %2</source>
        <translation>%1 枚目の画像: %2</translation>
    </message>
    <message>
        <source>the pictures of the file hold more than %1 pixels together</source>
        <translation>ファイルの画像は合わせて %1 ピクセルを超えています</translation>
    </message>
    <message>
        <source>cannot read the PDF: poppler is still drawing a page given up</source>
        <translation>PDF を読めません: あきらめたページを poppler がまだ描画しています</translation>
    </message>
    <message>
        <source>the SVG nests its elements too deeply for Qt's renderer (%1 levels, of at most %2); saved with fewer nested groups, or as a PDF, it can be read</source>
        <translation>SVG の要素の入れ子が Qt のレンダラーには深すぎます（%1 階層、上限は %2）。入れ子のグループを減らして保存するか、PDF にすれば読めます</translation>
    </message>
</context>
<context>
    <name>Join</name>
    <message>
        <source>symbol %1</source>
        <translation>シンボル %1</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%2 個中 %1 番目</translation>
    </message>
    <message>
        <source>two different symbols are part %1</source>
        <translation>部分 %1 に異なる 2 つのシンボルがあります</translation>
    </message>
    <message>
        <source>part %1 of %2 was not read</source>
        <translation>%2 個中の部分 %1 を読めませんでした</translation>
    </message>
    <message>
        <source>parts %1 of %2 were not read</source>
        <translation>%2 個中の部分 %1 を読めませんでした</translation>
    </message>
    <message>
        <source>its parity does not hold (its data give %1)</source>
        <translation>パリティが合いません（データからは %1）</translation>
    </message>
    <message>
        <source>Structured Append message of %1 symbols (parity %2): %3; read: %4</source>
        <translation>シンボル %1 個の構造的連接のメッセージ（パリティ %2）: %3。読めた部分: %4</translation>
    </message>
    <message>
        <source>%1 Structured Append symbols past the first %2 were not joined</source>
        <translation>最初の %2 個を超えた構造的連接のシンボル %1 個はつなぎませんでした</translation>
    </message>
</context>
<context>
    <name>Decoder</name>
    <message>
        <source>the bitmap holds %1 bytes, its header needs %2</source>
        <translation>ビットマップは %1 バイトですが、ヘッダによれば %2 バイト必要です</translation>
    </message>
    <message>
        <source>%1 holds %2 bytes, its header needs %3</source>
        <translation>%1 は %2 バイトですが、ヘッダによれば %3 バイト必要です</translation>
    </message>
    <message>
        <source>the picture is %1 px wide; the decoder reads pictures up to %2 px wide (%3)</source>
        <translation>画像の幅は %1 px です。読み取れる画像の幅は %2 px までです（%3）</translation>
    </message>
    <message>
        <source>the picture is %1 px tall; the decoder reads pictures up to %2 px tall (%3)</source>
        <translation>画像の高さは %1 px です。読み取れる画像の高さは %2 px までです（%3）</translation>
    </message>
    <message>
        <source>the picture's width is negative, as in a top-down bitmap, or 2^31 px or more; the decoder reads bottom-up bitmaps only (%1)</source>
        <translation>画像の幅が負（トップダウンのビットマップ）か 2^31 px 以上です。読み取れるのはボトムアップのビットマップだけです（%1）</translation>
    </message>
    <message>
        <source>the picture's height is negative, as in a top-down bitmap, or 2^31 px or more; the decoder reads bottom-up bitmaps only (%1)</source>
        <translation>画像の高さが負（トップダウンのビットマップ）か 2^31 px 以上です。読み取れるのはボトムアップのビットマップだけです（%1）</translation>
    </message>
</context>
</TS>
