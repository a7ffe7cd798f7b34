// sealtool on POSIX hosts: the commands of the Windows tool with the same
// options, outputs and exit codes, on the same container, cipher, chunk loop
// and cabinet code, with UTF-8 file names (cabinets keep code page 932) and
// English messages naming the path and the reason.
#include <clocale>

#include "SealToolCommands.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");  // strerror in the user's language, iconv sees the names as given
  return RunSealTool(argc, argv, "/dev/null");
}
