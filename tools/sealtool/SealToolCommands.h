// sealtool's main on either platform: the command line parsed, help or usage
// printed, or the command run. info writes the payloads it checks to
// `nullDevice`, the platform's empty device.
#pragma once

int RunSealTool(int argc, char** argv, const char* nullDevice);
