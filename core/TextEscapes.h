#pragma once
// Text conventions that several file formats share for values that would
// otherwise break their line or record structure.

#include <string>
#include <string_view>

namespace corv {

// Multi-line values kept on one tagged line (the channel conditions text):
// LF becomes 0x01 and CR 0x02 before writing; DecodeLineBreaks turns them back.
std::string EncodeLineBreaks(std::string_view text);
std::string DecodeLineBreaks(std::string_view text);

// Fields of comma-separated body records: ',' becomes '_' and an empty text
// is written as "*" so that the record keeps its field count.
std::string EscapeCommas(std::string_view text);
// '_' becomes ',' again and the text ends at its first CR or LF. A "*" stays
// as it is: the record reader decides what an empty field means to it.
std::string UnescapeCommas(std::string_view text);

// Every CR LF pair becomes the two characters '\' and 'n' (event texts).
std::string EscapeNewlines(std::string_view text);
// The two characters '\' and 'n' become CR LF again.
std::string UnescapeNewlines(std::string_view text);

}  // namespace corv
