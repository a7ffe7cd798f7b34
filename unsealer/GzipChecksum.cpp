// zlib's inflate calls crc32() only for gzip streams; a cabinet's MSZIP blocks
// are raw deflate and never reach it. zlib's own crc32 comes with 9 KB of
// tables (12 KB of Unsealer in all); defined here, bit by bit, with the same
// values, it keeps zlib's from being linked.
#include <zlib.h>

uLong ZEXPORT crc32(uLong crc, const Bytef* buf, uInt len) {
  if (buf == Z_NULL) return 0;
  crc = ~crc & 0xFFFFFFFFu;
  while (len-- > 0) {
    crc ^= *buf++;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc & 0xFFFFFFFFu;
}
