// The cipher file engine's texts in Sealdesk's string table. Every program
// that runs Sealdesk's engine with a user to talk to hands these to it.
#pragma once

#include "EngineTexts.h"
#include "resource.h"

inline constexpr EngineTexts kSealdeskEngineTexts = {
    .kindNotAllowed = IDS_KIND_NOT_ALLOWED,
    .openFailed = IDS_OPEN_FAILED,
    .writeFailed = IDS_WRITE_FAILED,
    .keyFailed = IDS_KEY_FAILED,
    .wrongKey = IDS_WRONG_KEY,
    .copyFailed = IDS_COPY_FAILED,
    .overwriteFailed = IDS_OVERWRITE_FAILED,
    .unknownStatus = IDS_UNKNOWN_ERROR,
    .productCaption = IDS_CAPTION,
    .overwriteQuestion = IDS_OVERWRITE_QUESTION,
    .overwriteCaption = IDS_OVERWRITE_CAPTION,
    .overwriteAllQuestion = IDS_OVERWRITE_ALL_QUESTION,
    .overwriteAllCaption = IDS_OVERWRITE_ALL_CAPTION,
    .skipAllQuestion = IDS_SKIP_ALL_QUESTION,
    .skipAllCaption = IDS_SKIP_ALL_CAPTION,
};
