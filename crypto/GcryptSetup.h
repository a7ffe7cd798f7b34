// One-time libgcrypt initialisation shared by every z4ud class that uses it.
#pragma once

namespace Z4UD {

// Throws Z4UD::Exception 0xA0000000 when the library cannot be initialised.
void EnsureGcrypt();

}  // namespace Z4UD
