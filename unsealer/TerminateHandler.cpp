// libstdc++'s default terminate handler prints the escaped exception's type
// name, and for that links its whole demangler (45 KB). Unsealer has no
// console to print on: its handler tells the debugger output and aborts, as
// the default one does after printing.
#include <windows.h>

#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  OutputDebugStringA("Unsealer: terminate called\n");
  std::abort();
}

}  // namespace __gnu_cxx
