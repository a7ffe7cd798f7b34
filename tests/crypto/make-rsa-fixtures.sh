#!/bin/sh
# Keys and ciphertexts made by the openssl command line, the outside oracle
# for the RSAES tests. Run by the build into the build tree; nothing is kept in
# the repository. Usage: make-rsa-fixtures.sh <output folder>
set -eu
out="$1"
mkdir -p "$out"
cd "$out"
oaep="-pkeyopt rsa_padding_mode:oaep"

# Each size in both PEM forms: genrsa writes one form, the other is converted.
openssl genrsa -traditional -out rsa2048-pkcs1.pem 2048 2>/dev/null
openssl pkey -in rsa2048-pkcs1.pem -out rsa2048-pkcs8.pem
openssl genrsa -out rsa3072-pkcs8.pem 3072 2>/dev/null
openssl rsa -in rsa3072-pkcs8.pem -traditional -out rsa3072-pkcs1.pem 2>/dev/null
# A second key with a larger modulus, so that a ciphertext of the first is a
# valid input for it and fails only at the OAEP check.
while :; do
  openssl genrsa -traditional -out other2048-pkcs1.pem 2048 2>/dev/null
  mine=$(openssl rsa -in rsa2048-pkcs1.pem -noout -modulus)
  other=$(openssl rsa -in other2048-pkcs1.pem -noout -modulus)
  [ "$other" \> "$mine" ] && break
done
# The DER bodies, for tests that damage them and wrap them again.
openssl rsa -in rsa2048-pkcs1.pem -traditional -outform DER -out rsa2048-pkcs1.der 2>/dev/null
openssl pkcs8 -topk8 -nocrypt -in rsa2048-pkcs8.pem -outform DER -out rsa2048-pkcs8.der

# A 16-byte company key and a longest message per size, encrypted with OAEP.
for size in 2048 3072; do
  openssl rand -out message16-$size.bin 16
  openssl rand -out messagemax-$size.bin $((size / 8 - 42))
  for m in message16 messagemax; do
    openssl pkeyutl -encrypt -inkey rsa$size-pkcs8.pem $oaep -in $m-$size.bin -out $m-$size.oaep
  done
done

# Texts that must be refused.
openssl pkcs8 -topk8 -v2 aes-128-cbc -passout pass:secret -in rsa2048-pkcs8.pem -out encrypted-pkcs8.pem
openssl rsa -in rsa2048-pkcs1.pem -traditional -aes128 -passout pass:secret -out encrypted-pkcs1.pem 2>/dev/null
openssl pkey -in rsa2048-pkcs1.pem -pubout -out public.pem
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out ec-pkcs8.pem
openssl genpkey -algorithm RSA-PSS -pkeyopt rsa_keygen_bits:1024 -out rsapss-pkcs8.pem 2>/dev/null
openssl genrsa -traditional -out rsa512-pkcs1.pem 512 2>/dev/null
touch stamp
