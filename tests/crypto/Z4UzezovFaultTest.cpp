// Z4Uzezov when memory runs out: every allocation inside a call is made to
// fail in turn; the call must throw 0xB0000000 and leave the object as it was.
// Links the static cipher library so that the replaced operator new below
// also serves the cipher's own allocations.
#include "Z4Uzezov.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "CipherTestSupport.h"

namespace {
long g_allocationsUntilFailure = -1;  // -1: never fail
}

void* operator new(std::size_t size) {
  if (g_allocationsUntilFailure == 0) {
    g_allocationsUntilFailure = -1;  // one failure only, so the exception itself can be built
    throw std::bad_alloc();
  }
  if (g_allocationsUntilFailure > 0) --g_allocationsUntilFailure;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace cipher_test;
using Z4UD::Z4Uzezov;

// Calls step with the k-th allocation failing, k = 0, 1, ... until step gets
// through; each failure must be 0xB0000000 and keep the object's behaviour.
void SweepAllocationFailures(const std::function<void(Z4Uzezov&)>& prepare, const std::function<void(Z4Uzezov&)>& step,
                             const std::function<void(Z4Uzezov&)>& checkUnchanged) {
  for (long k = 0;; ++k) {
    SCOPED_TRACE(testing::Message() << "allocation " << k << " fails");
    Z4Uzezov cipher;
    prepare(cipher);
    g_allocationsUntilFailure = k;
    bool failed = false;
    try {
      step(cipher);
    } catch (const Z4UD::Exception& e) {
      failed = true;
      EXPECT_EQ(e.getErrorNo(), 0xB0000000u);
      EXPECT_EQ(e.getErrorMessage(), "Memory allocation failed.");
    }
    const bool injected = g_allocationsUntilFailure == -1;
    g_allocationsUntilFailure = -1;
    if (!injected) {
      ASSERT_GT(k, 0) << "the replaced operator new does not serve the cipher";
      EXPECT_FALSE(failed);
      return;  // step needed fewer than k allocations
    }
    ASSERT_TRUE(failed) << "allocation failure was swallowed";
    checkUnchanged(cipher);
  }
}

const Bytes kOldKey = RandomBytes(16, 1);
const Bytes kData = RandomBytes(30, 2);

TEST(Z4UzezovMemory, FailedCreateKeyStreamKeepsTheRunningStream) {
  const Bytes expected = [] {
    Z4Uzezov reference(128, kOldKey);
    reference.createKeyStream();
    Bytes out;
    reference.encryptStream(out, kData);
    return out;
  }();
  SweepAllocationFailures(
      [](Z4Uzezov& c) {
        c.setKey(128, kOldKey);
        c.createKeyStream();
        Bytes out;
        c.encryptStream(out, Bytes(kData.begin(), kData.begin() + 11));
      },
      [](Z4Uzezov& c) { c.createKeyStream(); },
      [&](Z4Uzezov& c) {
        Bytes out;
        c.encryptStream(out, Bytes(kData.begin() + 11, kData.end()));
        EXPECT_EQ(out, Bytes(expected.begin() + 11, expected.end()));
      });
}

TEST(Z4UzezovMemory, FailedGenerateKeyKeepsTheKey) {
  SweepAllocationFailures([](Z4Uzezov& c) { c.setKey(128, kOldKey); }, [](Z4Uzezov& c) { c.generateKey(128); },
                          [](Z4Uzezov& c) {
                            Z4Uzezov reference(128, kOldKey);
                            reference.createKeyStream();
                            c.createKeyStream();
                            Bytes a, b;
                            reference.encryptStream(a, kData);
                            c.encryptStream(b, kData);
                            EXPECT_EQ(a, b);
                          });
}

TEST(Z4UzezovMemory, FailedEncryptStreamDoesNotAdvanceTheStream) {
  SweepAllocationFailures(
      [](Z4Uzezov& c) {
        c.setKey(128, kOldKey);
        c.createKeyStream();
      },
      [](Z4Uzezov& c) {
        Bytes out;
        c.encryptStream(out, kData);
      },
      [](Z4Uzezov& c) {
        Z4Uzezov reference(128, kOldKey);
        reference.createKeyStream();
        Bytes a, b;
        reference.encryptStream(a, kData);
        c.encryptStream(b, kData);
        EXPECT_EQ(a, b);
      });
}

}  // namespace
