#!/bin/sh
# Key files made by the stock openssl command line, the outside oracle for the
# key-material tests. Run by the build into the build tree; nothing is kept in
# the repository. Usage: make-key-fixtures.sh <output folder>
#
# Each folder holds one installation's key files and what the tests compare
# against: company.bin (the RSA plaintext) and company.md5 (openssl's MD5 of
# the 16-byte company key, which is the sealed header's KeyDigest).
set -eu
out="$1"
rm -rf "$out"
mkdir -p "$out"
cd "$out"
oaep="-pkeyopt rsa_padding_mode:oaep"

# install <folder> <private key form> <message bytes>
install() {
  mkdir -p "$1"
  if [ "$2" = pkcs1 ]; then
    openssl genrsa -traditional -out "$1/TessDRUN.sys" 3072 2>/dev/null
  else
    openssl genrsa -out "$1/TessDRUN.sys" 2048 2>/dev/null
  fi
  openssl rand -out "$1/company.bin" "$3"
  openssl pkeyutl -encrypt -inkey "$1/TessDRUN.sys" $oaep -in "$1/company.bin" -out "$1/TessBRRN.drv"
  # The key the engine uses: the first 16 bytes, zero-padded.
  head -c 16 "$1/company.bin" > "$1/company16.bin"
  size=$(wc -c < "$1/company16.bin")
  if [ "$size" -lt 16 ]; then head -c $((16 - size)) /dev/zero >> "$1/company16.bin"; fi
  openssl dgst -md5 -r "$1/company16.bin" | cut -c1-32 > "$1/company.md5"
}

install main pkcs1 16        # a 3072-bit PKCS #1 key and a 16-byte company key
install pkcs8 pkcs8 16       # a PKCS #8 key
install short pkcs8 5        # an RSA result of 5 bytes
install long pkcs8 20        # an RSA result of 20 bytes
install other pkcs1 16       # another company

# A private-key file that ends in zero bytes (a C string would stop at the
# first): the whole file must reach the key reader.
mkdir -p zero
cp main/TessBRRN.drv main/company.bin main/company16.bin main/company.md5 zero/
cp main/TessDRUN.sys zero/TessDRUN.sys
printf '\000\000' >> zero/TessDRUN.sys

# A private key the library refuses (text, not a key).
mkdir -p broken
cp main/TessBRRN.drv broken/
echo "not a key" > broken/TessDRUN.sys
touch stamp
