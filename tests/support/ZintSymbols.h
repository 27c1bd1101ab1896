#pragma once

#include <string>
#include <string_view>

namespace velmira::testing {

// The parity of a Structured Append message (ISO/IEC 18004): the XOR of every data byte as
// the symbols store them.
int MessageParity(std::string_view bytes);

// Writes to `path` a PNG of part `index` of `count` of a Structured Append message whose
// parity is `parity`, holding `text` (UTF-8; zint writes Kanji as Shift-JIS Kanji mode), as
// zint, an encoder independent of the reader, writes it: 2 px a module, with its quiet zone.
// With `asBytes`, the bytes of `text` go into byte mode as they are, whatever they are.
// False when zint fails.
bool WriteStructuredAppendPng(const std::string& path, int index, int count, int parity,
                              const std::string& text, bool asBytes = false);

// The same symbol without a Structured Append header.
bool WriteZintPng(const std::string& path, const std::string& text);

}  // namespace velmira::testing
