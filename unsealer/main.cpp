#include <windows.h>

#include "UnsealerApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  CUnsealerApp app;
  return app.Run(instance);
}
