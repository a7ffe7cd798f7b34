#include "ConsoleJobUser.h"
#include "SealOpenPlatform.h"
#include "SealdeskEngineTexts.h"

IJobUser* EngineMessageUser() {
  static CConsoleJobUser user;
  return &user;
}

const EngineTexts& EngineMessageTexts() { return kSealdeskEngineTexts; }
