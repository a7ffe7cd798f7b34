/*
 * Implements RSAES-OAEP over libgcrypt with a private key supplied as PEM text. setPrivateKey
 * parses the text with ReadRsaPrivateKeyPem, turns each integer into an Mpi and cross-checks them
 * with CheckKeyValues. It then builds private and public S-expressions and only then installs them
 * as the object's Key. decrypt and encrypt require that key, wrap their input in an OAEP/SHA-1
 * S-expression, call libgcrypt and copy the result into out. Mpi and Sexp each own one libgcrypt
 * handle and release it on scope exit, so early throws do not leak handles.
 */
#include "RSAES.h"

#include <gcrypt.h>

#include <cstring>
#include <new>

#include "GcryptSetup.h"
#include "PrivateKeyReader.h"
#include "SecureWipe.h"

namespace Z4UD {
namespace {

using Bytes = std::vector<unsigned char>;

constexpr unsigned int kMinModulusBits = 1024;
constexpr unsigned int kMaxModulusBits = 16384;
// A 2048-bit key has 256 modulus bytes, which allows at most 256 - 42 = 214 bytes of plaintext.
constexpr std::size_t kOaepOverhead = 2 * 20 + 2;  // two SHA-1 digests and two marker bytes

[[noreturn]] void Fail(const Error::Code& code) { throw Exception(code); }

// Owns one libgcrypt MPI. The default constructor makes a zero value to receive results; the other
// constructor parses an unsigned big-endian magnitude.
class Mpi {
 public:
  Mpi() : m_value(gcry_mpi_new(0)) {}
  explicit Mpi(const Bytes& magnitude) {
    if (gcry_mpi_scan(&m_value, GCRYMPI_FMT_USG, magnitude.data(), magnitude.size(), nullptr) != 0)
      Fail(Error::CryptoOperationFailed);
  }
  Mpi(const Mpi&) = delete;
  Mpi& operator=(const Mpi&) = delete;
  ~Mpi() { gcry_mpi_release(m_value); }  // libgcrypt wipes limbs it frees
  gcry_mpi_t get() const { return m_value; }

 private:
  gcry_mpi_t m_value = nullptr;
};

// Owns one S-expression handle. out() lets a libgcrypt call fill it, and release() hands ownership
// to the caller.
class Sexp {
 public:
  Sexp() = default;
  Sexp(const Sexp&) = delete;
  Sexp& operator=(const Sexp&) = delete;
  ~Sexp() { gcry_sexp_release(m_value); }
  gcry_sexp_t* out() { return &m_value; }
  gcry_sexp_t get() const { return m_value; }
  gcry_sexp_t release() {
    gcry_sexp_t value = m_value;
    m_value = nullptr;
    return value;
  }

 private:
  gcry_sexp_t m_value = nullptr;
};

bool IsOne(const Mpi& value) { return gcry_mpi_cmp_ui(value.get(), 1) == 0; }

// The integers must describe one RSA key: n = p * q, e * d = 1 modulo p - 1
// and q - 1, and the CRT values derived from them.
void CheckKeyValues(const Mpi& n, const Mpi& e, const Mpi& d, const Mpi& p, const Mpi& q, const Mpi& dp,
                    const Mpi& dq, const Mpi& qinv) {
  // A 2048-bit modulus passes this range check; a 1023-bit modulus is rejected.
  const unsigned int bits = gcry_mpi_get_nbits(n.get());
  if (bits < kMinModulusBits || bits > kMaxModulusBits) Fail(Error::KeyValuesInvalid);
  // Bounds first, so that no product below grows past twice the modulus and
  // no modulus of a reduction is zero.
  for (const Mpi* small : {&e, &d, &p, &q, &dp, &dq, &qinv})
    if (gcry_mpi_cmp(small->get(), n.get()) >= 0) Fail(Error::KeyValuesInvalid);
  // p and q must exceed 2, so p - 1 and q - 1 are at least 2. e must be odd and at least 3.
  if (gcry_mpi_cmp_ui(p.get(), 2) <= 0 || gcry_mpi_cmp_ui(q.get(), 2) <= 0 || gcry_mpi_cmp_ui(e.get(), 3) < 0 ||
      !gcry_mpi_test_bit(e.get(), 0))
    Fail(Error::KeyValuesInvalid);

  Mpi product, pMinus1, qMinus1, ed, rest;
  gcry_mpi_mul(product.get(), p.get(), q.get());
  if (gcry_mpi_cmp(product.get(), n.get()) != 0) Fail(Error::KeyValuesInvalid);
  gcry_mpi_sub_ui(pMinus1.get(), p.get(), 1);
  gcry_mpi_sub_ui(qMinus1.get(), q.get(), 1);
  gcry_mpi_mul(ed.get(), e.get(), d.get());
  // e * d must leave a remainder of 1 modulo both p - 1 and q - 1.
  for (const Mpi* m : {&pMinus1, &qMinus1}) {
    gcry_mpi_mod(rest.get(), ed.get(), m->get());
    if (!IsOne(rest)) Fail(Error::KeyValuesInvalid);
  }
  // dp and dq must equal d reduced modulo p - 1 and q - 1, and qinv * q must be 1 modulo p.
  gcry_mpi_mod(rest.get(), d.get(), pMinus1.get());
  if (gcry_mpi_cmp(rest.get(), dp.get()) != 0) Fail(Error::KeyValuesInvalid);
  gcry_mpi_mod(rest.get(), d.get(), qMinus1.get());
  if (gcry_mpi_cmp(rest.get(), dq.get()) != 0) Fail(Error::KeyValuesInvalid);
  gcry_mpi_mulm(rest.get(), qinv.get(), q.get(), p.get());
  if (!IsOne(rest)) Fail(Error::KeyValuesInvalid);
}

// Writes value big-endian, left-padded with zeros to width bytes; a 255-byte ciphertext with width
// 256 gets one leading zero. A value wider than width fails.
Bytes MpiToBytes(gcry_mpi_t value, std::size_t width) {
  Bytes out(width, 0);
  std::size_t written = 0;
  const unsigned int bytes = (gcry_mpi_get_nbits(value) + 7) / 8;
  if (bytes > width ||
      gcry_mpi_print(GCRYMPI_FMT_USG, out.data() + (width - bytes), bytes, &written, value) != 0 || written != bytes)
    Fail(Error::CryptoOperationFailed);
  return out;
}

}  // namespace

// Holds the libgcrypt forms of the installed key plus a copy of n for the bound check in decrypt;
// all three handles are released together.
struct RSAES::Key {
  gcry_sexp_t privateKey = nullptr;
  gcry_sexp_t publicKey = nullptr;
  gcry_mpi_t modulus = nullptr;
  std::size_t modulusBytes = 0;
  ~Key() {
    gcry_sexp_release(privateKey);
    gcry_sexp_release(publicKey);
    gcry_mpi_release(modulus);
  }
};

RSAES::RSAES(RSAES_Option::OperateMode mode) {
  // Only OAEP is accepted, and the mode itself is not stored.
  if (mode != RSAES_Option::OAEP) Fail(Error::OperateModeInvalid);
  EnsureGcrypt();
}

RSAES::~RSAES() = default;

std::size_t RSAES::getModulusBytes() const { return m_key ? m_key->modulusBytes : 0; }

void RSAES::setPrivateKey(const std::string& privateKey) {
  EnsureGcrypt();
  // numbers wipes its copies of the integers when it leaves scope, whether the call returns or
  // throws.
  const RsaPrivateKeyNumbers numbers = ReadRsaPrivateKeyPem(privateKey);
  const Mpi n(numbers.n), e(numbers.e), d(numbers.d), p(numbers.p), q(numbers.q), dp(numbers.dp), dq(numbers.dq),
      qinv(numbers.qinv);
  CheckKeyValues(n, e, d, p, q, dp, dq, qinv);

  auto key = std::make_unique<Key>();
  // libgcrypt wants u = p^-1 mod q; PKCS #1 stores q^-1 mod p, so the primes swap.
  if (gcry_sexp_build(&key->privateKey, nullptr, "(private-key(rsa(n%m)(e%m)(d%m)(p%m)(q%m)(u%m)))", n.get(), e.get(),
                      d.get(), q.get(), p.get(), qinv.get()) != 0 ||
      gcry_sexp_build(&key->publicKey, nullptr, "(public-key(rsa(n%m)(e%m)))", n.get(), e.get()) != 0)
    Fail(Error::CryptoOperationFailed);
  // libgcrypt's own key test runs after the checks above.
  if (gcry_pk_testkey(key->privateKey) != 0) Fail(Error::KeyValuesInvalid);
  key->modulus = gcry_mpi_copy(n.get());
  // Rounded up, so a 2047-bit modulus still takes 256 bytes.
  key->modulusBytes = (gcry_mpi_get_nbits(n.get()) + 7) / 8;
  // The object changes only here, so any earlier failure keeps the previous key.
  m_key = std::move(key);
}

void RSAES::decrypt(std::vector<unsigned char>& out, const std::vector<unsigned char>& in) {
  if (!m_key) Fail(Error::PrivateKeyNotSet);
  // Ciphertext must be exactly the modulus length, leading zeros included, and numerically below
  // n.
  if (in.size() != m_key->modulusBytes) Fail(Error::CiphertextInvalid);
  const Mpi c(in);
  if (gcry_mpi_cmp(c.get(), m_key->modulus) >= 0) Fail(Error::CiphertextInvalid);

  Sexp data, result;
  if (gcry_sexp_build(data.out(), nullptr, "(enc-val(flags oaep)(hash-algo sha1)(rsa(a%m)))", c.get()) != 0)
    Fail(Error::CryptoOperationFailed);
  // Any OAEP decoding failure, including one caused by a wrong key, is reported as
  // DecryptionFailed.
  if (gcry_pk_decrypt(result.out(), data.get(), m_key->privateKey) != 0) Fail(Error::DecryptionFailed);

  Sexp value;
  *value.out() = gcry_sexp_find_token(result.get(), "value", 0);
  if (!value.get()) Fail(Error::DecryptionFailed);
  // nth_data, not nth_buffer: an empty message is a valid OAEP plaintext.
  std::size_t length = 0;
  // The pointer refers into value's buffer, so the bytes are copied into out before value is
  // released.
  const char* plain = gcry_sexp_nth_data(value.get(), 1, &length);
  if (!plain && length != 0) Fail(Error::DecryptionFailed);
  try {
    out.assign(reinterpret_cast<const unsigned char*>(plain), reinterpret_cast<const unsigned char*>(plain) + length);
  } catch (const std::bad_alloc&) {
    Fail(Error::MemoryAllocationFailed);
  }
}

void RSAES::encrypt(std::vector<unsigned char>& out, const std::vector<unsigned char>& in) {
  if (!m_key) Fail(Error::PrivateKeyNotSet);
  // Empty input is refused. The upper bound is the OAEP limit, for example at most 214 bytes with
  // a 256-byte modulus.
  if (in.empty() || in.size() + kOaepOverhead > m_key->modulusBytes) Fail(Error::PlaintextLengthInvalid);

  Sexp data, result;
  if (gcry_sexp_build(data.out(), nullptr, "(data(flags oaep)(hash-algo sha1)(value%b))", static_cast<int>(in.size()),
                      in.data()) != 0)
    Fail(Error::CryptoOperationFailed);
  if (gcry_pk_encrypt(result.out(), data.get(), m_key->publicKey) != 0) Fail(Error::CryptoOperationFailed);
  Sexp a;
  *a.out() = gcry_sexp_find_token(result.get(), "a", 0);
  // gcry_sexp_nth_mpi returns a new MPI, which is released below on both the success and the throw
  // path.
  gcry_mpi_t c = a.get() ? gcry_sexp_nth_mpi(a.get(), 1, GCRYMPI_FMT_USG) : nullptr;
  if (!c) Fail(Error::CryptoOperationFailed);
  try {
    Bytes cipherText = MpiToBytes(c, m_key->modulusBytes);
    gcry_mpi_release(c);
    // out is replaced only after the full-width ciphertext has been built.
    out.swap(cipherText);
  } catch (...) {
    gcry_mpi_release(c);
    throw;
  }
}

}  // namespace Z4UD
