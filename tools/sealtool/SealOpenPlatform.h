// Who hears the engine's own messages during seal and open: Sealdesk's string
// table on the Windows console; nobody on POSIX, where the tool's English line
// with the path and the reason says it all.
#pragma once

#include "EngineTexts.h"
#include "JobUser.h"

IJobUser* EngineMessageUser();
const EngineTexts& EngineMessageTexts();
