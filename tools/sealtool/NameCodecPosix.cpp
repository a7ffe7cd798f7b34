/*
 * Converts stored cabinet names between code page 932 and UTF-8 with iconv, swapping backslashes
 * and slashes, and checks that a converted UTF-8 name is a relative path that stays below its
 * folder.
 */
#include <iconv.h>

#include <cerrno>

#include "NameCodec.h"

namespace {

// One conversion through glibc's iconv; false on any byte it cannot convert.
bool Convert(const char* to, const char* from, const std::string& input, std::string& output) {
  output.clear();
  const iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  // Room for 4 output bytes per input byte plus 4; for example, a 10-byte name gets 44. A code
  // page 932 character of one or two bytes becomes at most 3 UTF-8 bytes, so the output fits.
  std::string buffer(input.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  char* out = buffer.data();
  std::size_t outLeft = buffer.size();
  const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
  // The second call, with no input, flushes any pending state; both calls must succeed.
  const bool finished = result != static_cast<std::size_t>(-1) &&
                        iconv(converter, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  // Any input left unconverted counts as failure, even if iconv returned without error.
  if (!finished || inLeft != 0) return false;
  output.assign(buffer.data(), buffer.size() - outLeft);
  return true;
}

void Replace(std::string& text, char from, char to) {
  for (char& c : text)
    if (c == from) c = to;
}

}  // namespace

bool StoredNameToUtf8(const std::string& stored, std::string& utf8) {
  if (!Convert("UTF-8", "CP932", stored, utf8)) return false;
  // Converted text has a backslash only where the stored name had a separator.
  Replace(utf8, '\\', '/');
  return true;
}

bool Utf8ToStoredName(const std::string& utf8, std::string& stored) {
  // A backslash in a native name would become a separator on Windows.
  if (utf8.find('\\') != std::string::npos) return false;
  std::string separated = utf8;
  Replace(separated, '/', '\\');
  // The separators are swapped before conversion, so the converted name carries code page 932
  // backslashes.
  return Convert("CP932", "UTF-8", separated, stored);
}

bool IsSafeRelativeUtf8Name(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  std::size_t start = 0;
  // `<=` makes the text after the last slash a component too, so "a/" yields an empty last
  // component and is rejected, as "a//b" is.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string component = name.substr(start, end - start);
    if (component.find_first_not_of(". ") == std::string::npos) return false;  // "", ".", "..", ". ." ...
    start = end + 1;
  }
  // Bytes are tested as unsigned, so UTF-8 bytes from 0x80 up pass and only ASCII controls, DEL
  // and ':' fail.
  for (const unsigned char c : name)
    if (c == ':' || c < 0x20 || c == 0x7F) return false;
  return true;
}
