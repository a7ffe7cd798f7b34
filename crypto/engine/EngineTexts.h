// The texts Sealdesk's engine shows, as string-table ids of the program that
// runs it. The engine knows no program's resources: the program fills this in
// from its own resource.h and hands it to the engine's constructor.
#pragma once

struct EngineTexts {
  // ReportStatus: one message per EngineStatus, one for any other value, and
  // the caption of them all (the product name).
  unsigned kindNotAllowed = 0;
  unsigned openFailed = 0;
  unsigned writeFailed = 0;
  unsigned keyFailed = 0;
  unsigned wrongKey = 0;
  unsigned copyFailed = 0;
  unsigned overwriteFailed = 0;
  unsigned unknownStatus = 0;
  unsigned productCaption = 0;

  // The questions of the Ask policy about an existing destination, each with
  // its caption. The first is followed by the destination path.
  unsigned overwriteQuestion = 0;
  unsigned overwriteCaption = 0;
  unsigned overwriteAllQuestion = 0;
  unsigned overwriteAllCaption = 0;
  unsigned skipAllQuestion = 0;
  unsigned skipAllCaption = 0;
};
