// Every error number z4ud raises, with its message. Z4UD::Exception carries
// one of these pairs; callers print the number in hexadecimal and the text.
//
// Ranges:
//   0x9000000x  symmetric keys and key streams (Z4Uzezov)
//   0x9000001x  RSAES operation and arguments
//   0x9000002x  private-key text: PEM layer
//   0x9000003x  private-key text: DER layer and key values
//   0xA000000x  failures of an underlying cryptographic service
//   0xB0000000  memory or system resources
#pragma once

#include <cstdint>

namespace Z4UD {
namespace Error {

struct Code {
  std::uint32_t number;
  const char* message;
};

// --- Z4Uzezov ---------------------------------------------------------------
// setKey: the key vector holds fewer than bits / 8 bytes.
inline constexpr Code KeyDataInvalid{0x90000000u, "Key data is invalid."};
// setKey, generateKey: bits not positive (as a signed 32-bit value) or not a multiple of 8.
inline constexpr Code KeyBitsInvalid{0x90000001u, "Key bits are invalid."};
// createKeyStream before a key was set.
inline constexpr Code SymmetricKeyNotSet{0x90000003u, "Symmetric key has not been set."};
// encryptStream / decryptStream without a live key stream.
inline constexpr Code KeyStreamNotSet{0x90000007u, "Key Stream has not been set."};

// --- RSAES ------------------------------------------------------------------
// RSAES constructed with an operate mode other than 0.
inline constexpr Code OperateModeInvalid{0x90000010u, "Operate mode is invalid."};
// decrypt / encrypt before setPrivateKey succeeded.
inline constexpr Code PrivateKeyNotSet{0x90000011u, "Private key has not been set."};
// decrypt: ciphertext is not exactly the modulus length, or not below the modulus.
inline constexpr Code CiphertextInvalid{0x90000012u, "Ciphertext length or value does not fit the key."};
// decrypt: OAEP decoding failed (wrong key or corrupted ciphertext).
inline constexpr Code DecryptionFailed{0x90000013u, "RSA decryption failed."};
// encrypt: message empty (libgcrypt cannot pad it) or longer than OAEP SHA-1
// allows with the key (modulus bytes - 42).
inline constexpr Code PlaintextLengthInvalid{0x90000014u, "Plaintext length does not fit the key."};

// --- Private key: PEM layer ---------------------------------------------------
// No "-----BEGIN ...-----" line, or a label other than RSA PRIVATE KEY / PRIVATE KEY.
inline constexpr Code KeyFormatUnsupported{0x90000020u,
    "Private key is not a PEM RSA PRIVATE KEY or PRIVATE KEY block."};
// ENCRYPTED PRIVATE KEY, or a traditional PEM with Proc-Type/DEK-Info headers.
inline constexpr Code KeyEncrypted{0x90000021u, "Encrypted private keys are not supported."};
// Missing or mismatched END line, text after it, or a zero byte anywhere but after the END line.
inline constexpr Code PemFramingInvalid{0x90000022u, "Private key PEM framing is invalid."};
// Body is not valid base64 (bad character, bad padding, truncated).
inline constexpr Code Base64Invalid{0x90000023u, "Private key base64 data is invalid."};

// --- Private key: DER layer and values ----------------------------------------
// A tag, length or nesting that does not match the expected structure, a length
// past the end of its container, or bytes left over.
inline constexpr Code DerInvalid{0x90000030u, "Private key DER structure is invalid."};
// PKCS #8 AlgorithmIdentifier is not rsaEncryption.
inline constexpr Code KeyAlgorithmNotRsa{0x90000031u, "Private key algorithm is not RSA."};
// Version not 0 (multi-prime keys included).
inline constexpr Code KeyVersionUnsupported{0x90000032u, "Private key version is not supported."};
// Negative or zero values, modulus outside 1024..16384 bits, or values that do
// not belong together (n != p*q, e*d != 1, wrong CRT values).
inline constexpr Code KeyValuesInvalid{0x90000033u, "Private key values are inconsistent."};

// --- Underlying services --------------------------------------------------------
// libgcrypt could not be initialised (version mismatch).
inline constexpr Code CryptoLibraryFailed{0xA0000000u, "Crypto library initialisation failed."};
// A libgcrypt cipher, hash or public-key call failed unexpectedly.
inline constexpr Code CryptoOperationFailed{0xA0000001u, "Cryptographic operation failed."};
// The system's random source could not be read.
inline constexpr Code RandomSourceFailed{0xA0000002u, "Random source failed."};

// --- Resources --------------------------------------------------------------------
// Allocation of tables or buffers failed; also generateKey when gathering entropy fails.
inline constexpr Code MemoryAllocationFailed{0xB0000000u, "Memory allocation failed."};

}  // namespace Error
}  // namespace Z4UD
