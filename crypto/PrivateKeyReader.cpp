/*
 * Turns PEM or DER private-key text into the eight RSA integers, checking every byte against the
 * structure it claims. ReadRsaPrivateKeyPem strips trailing zero bytes, finds the BEGIN line and
 * its label, collects base64 lines up to the matching END line, decodes them with DecodeBase64 and
 * hands the DER to ReadRsaPrivateKeyDer. That function picks ReadPkcs1 or ReadPkcs8 by form. The
 * PKCS #8 path unwraps its PrivateKeyInfo and then parses the inner octet string as PKCS #1. Both
 * parse through DerReader, whose read returns a sub-reader over one element's contents and
 * advances past it, so nesting follows the ASN.1 structure.
 */
#include "PrivateKeyReader.h"

#include <cstring>
#include <string_view>

#include "SecureWipe.h"
#include "Z4UDException.h"

namespace Z4UD {
namespace {

using Bytes = std::vector<unsigned char>;

// These are single-byte DER tags. read compares only the first byte of an element with them and
// always takes the byte after it as the length.
constexpr unsigned char kTagInteger = 0x02;
constexpr unsigned char kTagOctetString = 0x04;
constexpr unsigned char kTagNull = 0x05;
constexpr unsigned char kTagOid = 0x06;
constexpr unsigned char kTagSequence = 0x30;
constexpr unsigned char kTagAttributes = 0xA0;  // [0] IMPLICIT SET OF Attribute
// 1.2.840.113549.1.1.1
constexpr unsigned char kRsaEncryptionOid[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01};

// Every parse failure leaves through here as an Exception carrying the given code, so no caller
// receives a partly filled result.
[[noreturn]] void Fail(const Error::Code& code) { throw Exception(code); }

// A window onto DER bytes; every read checks its length against what is left.
class DerReader {
 public:
  DerReader(const unsigned char* data, std::size_t size) : m_data(data), m_left(size) {}

  bool atEnd() const { return m_left == 0; }
  bool nextTagIs(unsigned char tag) const { return m_left != 0 && *m_data == tag; }

  // Returns the contents of the next element, which must carry tag.
  DerReader read(unsigned char tag) {
    // The element needs at least a tag byte and one length byte. In short form the second byte is
    // the length itself. In long form, 30 82 01 0A gives count 2, length 0x010A = 266 and a 4-byte
    // header.
    if (m_left < 2 || m_data[0] != tag) Fail(Error::DerInvalid);
    std::size_t length = m_data[1];
    std::size_t header = 2;
    if (length & 0x80) {
      const std::size_t count = length & 0x7F;
      // No indefinite form, at most four length bytes, minimal encoding.
      if (count == 0 || count > 4 || m_left - 2 < count || m_data[2] == 0) Fail(Error::DerInvalid);
      length = 0;
      for (std::size_t i = 0; i < count; ++i) length = (length << 8) | m_data[2 + i];
      // A long-form length below 0x80 should have used the short form, so DER rejects it; 81 7F
      // fails here.
      if (length < 0x80) Fail(Error::DerInvalid);
      header += count;
    }
    // header is already known to be at most m_left, so the subtraction cannot wrap. The element
    // must fit in the bytes that remain.
    if (length > m_left - header) Fail(Error::DerInvalid);
    // The sub-reader points into the same buffer, so it is usable only while the caller's bytes
    // stay alive.
    DerReader contents(m_data + header, length);
    m_data += header + length;
    m_left -= header + length;
    return contents;
  }

  // A non-negative INTEGER as its magnitude without leading zeros.
  Bytes readUnsigned() {
    DerReader value = read(kTagInteger);
    // An INTEGER needs at least one content byte. A leading zero is allowed only when the next
    // byte has its top bit set: 00 80 encodes 128, while 00 7F is non-minimal and fails.
    if (value.m_left == 0) Fail(Error::DerInvalid);
    if (value.m_left > 1 && value.m_data[0] == 0 && !(value.m_data[1] & 0x80)) Fail(Error::DerInvalid);
    if (value.m_data[0] & 0x80) Fail(Error::KeyValuesInvalid);  // negative
    const unsigned char* begin = value.m_data;
    const unsigned char* end = value.m_data + value.m_left;
    // Drops the single sign byte, so 00 80 becomes {0x80} and a lone 00 becomes empty, which is
    // how zero is represented.
    if (*begin == 0) ++begin;
    return Bytes(begin, end);
  }

  void readVersionZero() {
    Bytes version = readUnsigned();
    // Zero decodes to an empty magnitude, so any non-empty version is a non-zero version.
    if (!version.empty()) Fail(Error::KeyVersionUnsupported);
  }

  bool equals(const unsigned char* bytes, std::size_t size) const {
    return m_left == size && std::memcmp(m_data, bytes, size) == 0;
  }
  const unsigned char* data() const { return m_data; }
  std::size_t size() const { return m_left; }

 private:
  const unsigned char* m_data;
  std::size_t m_left;
};

// The outer reader must hold exactly one SEQUENCE. The eight integers follow the version in
// RSAPrivateKey order, and nothing may follow them.
RsaPrivateKeyNumbers ReadPkcs1(DerReader outer) {
  DerReader key = outer.read(kTagSequence);
  if (!outer.atEnd()) Fail(Error::DerInvalid);
  key.readVersionZero();  // 1 would announce other primes
  RsaPrivateKeyNumbers numbers;
  // This list order is the encoding order; reordering it would store the numbers in the wrong
  // fields.
  for (Bytes* field : {&numbers.n, &numbers.e, &numbers.d, &numbers.p, &numbers.q, &numbers.dp, &numbers.dq,
                       &numbers.qinv})
    *field = key.readUnsigned();
  if (!key.atEnd()) Fail(Error::DerInvalid);
  return numbers;
}

RsaPrivateKeyNumbers ReadPkcs8(DerReader outer) {
  DerReader info = outer.read(kTagSequence);
  if (!outer.atEnd()) Fail(Error::DerInvalid);
  info.readVersionZero();
  DerReader algorithm = info.read(kTagSequence);
  // The OID contents must match byte for byte. A key of another algorithm gets its own error
  // rather than a DER error.
  if (!algorithm.read(kTagOid).equals(kRsaEncryptionOid, sizeof kRsaEncryptionOid)) Fail(Error::KeyAlgorithmNotRsa);
  // The algorithm parameters are either absent or one NULL with empty contents, and nothing after
  // it.
  if (!algorithm.atEnd()) {
    if (algorithm.read(kTagNull).size() != 0) Fail(Error::DerInvalid);
    if (!algorithm.atEnd()) Fail(Error::DerInvalid);
  }
  DerReader privateKey = info.read(kTagOctetString);
  // The optional attributes are skipped unread; only their length is checked against the
  // container.
  if (info.nextTagIs(kTagAttributes)) info.read(kTagAttributes);
  if (!info.atEnd()) Fail(Error::DerInvalid);
  // The octet string's contents are parsed as a complete PKCS #1 structure, so trailing bytes
  // inside it fail as well.
  return ReadPkcs1(privateKey);
}

// Standard base64 alphabet. -1 marks any other byte, including '=', which the caller handles
// before calling this.
int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool OnlySpace(std::string_view s) {
  for (char c : s)
    if (!IsSpace(c)) return false;
  return true;
}

// Splits off the next line (without its '\n'); false at the end.
bool NextLine(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  const std::size_t end = rest.find('\n');
  line = rest.substr(0, end);
  // Without a final newline the last line is the whole rest, and rest becomes empty so the next
  // call returns false. A '\r' stays in line.
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return true;
}

// "-----BEGIN label-----" or "-----END label-----", trailing white space allowed.
bool BoundaryLabel(std::string_view line, std::string_view kind, std::string_view& label) {
  const std::string_view dashes = "-----";
  if (line.substr(0, dashes.size()) != dashes) return false;
  line.remove_prefix(dashes.size());
  if (line.substr(0, kind.size()) != kind) return false;
  line.remove_prefix(kind.size());
  // The label is everything between the kind and the next five dashes: "-----BEGIN PRIVATE
  // KEY-----" gives "PRIVATE KEY".
  const std::size_t close = line.find(dashes);
  if (close == std::string_view::npos || !OnlySpace(line.substr(close + dashes.size()))) return false;
  label = line.substr(0, close);
  return true;
}

}  // namespace

RsaPrivateKeyNumbers::~RsaPrivateKeyNumbers() {
  // Zeros every integer's bytes before the vectors release their storage.
  for (Bytes* field : {&n, &e, &d, &p, &q, &dp, &dq, &qinv}) SecureWipe(field->data(), field->size());
}

Bytes DecodeBase64(const std::string& text) {
  Bytes out;
  // Four characters give at most three bytes, so this bounds the output of a body without white
  // space.
  out.reserve(text.size() / 4 * 3);
  // group gathers 6 bits per character, and inGroup counts the characters in the current quartet,
  // padding included.
  std::uint32_t group = 0;
  int inGroup = 0;
  int padding = 0;
  for (char ch : text) {
    if (IsSpace(ch)) continue;
    if (ch == '=') {
      // Padding only fills the third and fourth place of the last group.
      if (inGroup < 2) Fail(Error::Base64Invalid);
      ++padding;
      ++inGroup;
    } else {
      const int value = Base64Value(static_cast<unsigned char>(ch));
      if (value < 0 || padding != 0) Fail(Error::Base64Invalid);
      group = (group << 6) | static_cast<std::uint32_t>(value);
      ++inGroup;
    }
    // A full group holds 24 bits, and padding shifts the data bits to the top. For example, "QQ=="
    // gives 0x410, shifted by 12 to 0x410000. One byte, 0x41, is emitted, and the low 16 bits must
    // be zero.
    if (inGroup == 4) {
      group <<= 6 * padding;
      out.push_back(static_cast<unsigned char>(group >> 16));
      if (padding < 2) out.push_back(static_cast<unsigned char>(group >> 8));
      if (padding < 1) out.push_back(static_cast<unsigned char>(group));
      if (padding != 0 && (group & ((1u << (8 * padding)) - 1)) != 0) Fail(Error::Base64Invalid);  // stray bits
      group = 0;
      inGroup = 0;
      // With padding at 3, a following letter fails the padding check and a following '=' fails
      // because the group is empty.
      if (padding) padding = 3;  // nothing may follow a padded group
    }
  }
  // A partial group means truncated input, and empty output means there was no data at all.
  if (inGroup != 0 || out.empty()) Fail(Error::Base64Invalid);
  return out;
}

RsaPrivateKeyNumbers ReadRsaPrivateKeyDer(const unsigned char* der, std::size_t size, PrivateKeyForm form) {
  DerReader reader(der, size);
  // Any form other than Pkcs1 takes the PKCS #8 path.
  return form == PrivateKeyForm::Pkcs1 ? ReadPkcs1(reader) : ReadPkcs8(reader);
}

RsaPrivateKeyNumbers ReadRsaPrivateKeyPem(const std::string& text) {
  // A terminating zero (or several) after the key is tolerated; any other
  // zero byte means the text is not what it claims.
  std::string_view rest(text);
  while (!rest.empty() && rest.back() == '\0') rest.remove_suffix(1);
  if (rest.find('\0') != std::string_view::npos) Fail(Error::PemFramingInvalid);

  std::string_view line, label;
  bool begun = false;
  // Lines before the first BEGIN boundary are skipped, whatever they contain.
  while (NextLine(rest, line)) {
    if (BoundaryLabel(line, "BEGIN ", label)) {
      begun = true;
      break;
    }
  }
  if (!begun) Fail(Error::KeyFormatUnsupported);

  PrivateKeyForm form;
  // Only the two unencrypted labels choose a form; every other branch leaves through Fail, so form
  // is set on every path that continues.
  if (label == "RSA PRIVATE KEY")
    form = PrivateKeyForm::Pkcs1;
  else if (label == "PRIVATE KEY")
    form = PrivateKeyForm::Pkcs8;
  else if (label == "ENCRYPTED PRIVATE KEY")
    Fail(Error::KeyEncrypted);
  else
    Fail(Error::KeyFormatUnsupported);

  std::string body;
  bool ended = false;
  while (NextLine(rest, line)) {
    std::string_view endLabel;
    if (BoundaryLabel(line, "END ", endLabel)) {
      // The END label must repeat the BEGIN label exactly.
      if (endLabel != label) Fail(Error::PemFramingInvalid);
      ended = true;
      break;
    }
    // A colon marks a header line, which is never allowed in the body. Headers naming encryption
    // get KeyEncrypted, and any other header gets a framing error.
    if (line.find(':') != std::string_view::npos) {
      // RFC 1421 headers: Proc-Type / DEK-Info mark an encrypted key.
      if (line.find("ENCRYPTED") != std::string_view::npos || line.substr(0, 9) == "DEK-Info:") Fail(Error::KeyEncrypted);
      Fail(Error::PemFramingInvalid);
    }
    // Lines are joined as they stand; spaces and carriage returns inside them are skipped later by
    // DecodeBase64.
    body.append(line);
  }
  // Only white space may follow the END line, since trailing zero bytes were already stripped.
  if (!ended || !OnlySpace(rest)) Fail(Error::PemFramingInvalid);

  Bytes der = DecodeBase64(body);
  // The base64 text is wiped right after decoding. The DER bytes are wiped on both the return path
  // and the throw path.
  SecureWipe(body.data(), body.size());
  try {
    RsaPrivateKeyNumbers numbers = ReadRsaPrivateKeyDer(der.data(), der.size(), form);
    SecureWipe(der.data(), der.size());
    return numbers;
  } catch (...) {
    SecureWipe(der.data(), der.size());
    throw;
  }
}

}  // namespace Z4UD
