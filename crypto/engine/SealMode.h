// What Sealdesk was started to do, chosen by its command-line option. Sealdesk's
// engine takes it as its run mode: only SelfDecrypt changes what it does (it
// then seals every file with the password key of the call).
#pragma once

enum class SealMode : int {
  Encrypt = 0,      // "/C": seal with the company key
  Decrypt = 1,      // "/D": open sealed files
  SelfDecrypt = 2,  // "/E": pack files into a self-decrypting program
};
