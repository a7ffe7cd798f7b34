#include <windows.h>

#include "SealdeskApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  CSealdeskApp app;
  return app.Run(instance);
}
