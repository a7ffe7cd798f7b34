// One password check and password key worked out with Python's hashlib:
// md5(salt + password) as hex text, then the md5 of that text twice more.
// Every test of the digest chain, in either engine, holds its result to these.
#pragma once

namespace known_answer {

inline constexpr unsigned char kSalt[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
inline constexpr char kPassword[] = "secret";
inline constexpr char kPasswordCheck[] = "915ea41938515a667492f89759329f2f";
inline constexpr char kPasswordKey[] = "995ef8f99bd580fba1bdb041c117316c";

}  // namespace known_answer
