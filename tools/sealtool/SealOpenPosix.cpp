#include "SealOpenPlatform.h"

IJobUser* EngineMessageUser() { return nullptr; }

const EngineTexts& EngineMessageTexts() {
  static const EngineTexts none{};
  return none;
}
