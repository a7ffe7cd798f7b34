// zlib's inflate calls crc32() only for gzip streams and adler32() only for
// zlib streams; a cabinet's MSZIP blocks are raw deflate and reach neither.
// zlib's own crc32 comes with 9 KB of tables and its adler32 is unrolled
// (14 KB of Unsealer together): defined here, byte by byte, with the same
// values, they keep zlib's from being linked.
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

uLong ZEXPORT adler32(uLong adler, const Bytef* buf, uInt len) {
  constexpr uLong kModulus = 65521;  // the largest prime below 2^16
  if (buf == Z_NULL) return 1;
  uLong low = adler & 0xFFFF;
  uLong high = (adler >> 16) & 0xFFFF;
  while (len-- > 0) {
    low = (low + *buf++) % kModulus;
    high = (high + low) % kModulus;
  }
  return (high << 16) | low;
}
