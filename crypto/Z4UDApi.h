// Export marker for the z4ud library. The same sources also build into the
// static cipher library that Unsealer carries, where nothing is imported.
#pragma once

#if defined(_WIN32) && defined(Z4UD_BUILD_DLL)
#define Z4UD_API __declspec(dllexport)
#elif defined(_WIN32) && defined(Z4UD_USE_DLL)
#define Z4UD_API __declspec(dllimport)
#else
#define Z4UD_API
#endif
