// Base of the public-key classes: they take their private key as text.
#pragma once

#include <string>

#include "Z4UDApi.h"

namespace Z4UD {

class Z4UD_API AsymmetricKey {
 public:
  virtual void setPrivateKey(const std::string& privateKey) = 0;

 protected:
  AsymmetricKey() = default;
  AsymmetricKey(const AsymmetricKey&) = default;
  AsymmetricKey& operator=(const AsymmetricKey&) = default;
  ~AsymmetricKey() = default;  // not for deletion through this base
};

}  // namespace Z4UD
