#!/usr/bin/env bash
# Fails when a program imports a DLL that is not part of Windows (the static
# C++ runtime must be inside the program, never beside it).
#   check_imports.sh OBJDUMP PROGRAM [EXTRA.dll...]   EXTRA: our own DLLs it may import
set -euo pipefail
objdump="$1" program="$2"
shift 2
allowed=" kernel32.dll user32.dll gdi32.dll comctl32.dll advapi32.dll msvcrt.dll rpcrt4.dll shell32.dll ole32.dll bcrypt.dll ws2_32.dll mpr.dll "
for extra in "$@"; do allowed+="${extra,,} "; done
imports=$("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p')
[ -n "$imports" ] || { echo "no imports read from $program"; exit 1; }
status=0
while read -r dll; do
  if [[ "$allowed" != *" ${dll,,} "* ]]; then
    echo "$(basename "$program") imports $dll, which is not a Windows system DLL"
    status=1
  fi
done <<< "$imports"
exit $status
