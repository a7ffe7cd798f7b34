// String-table texts, message boxes by id and the system-menu helper.
#pragma once

#include <windows.h>

#include <string>

// The string-table entry `id` of the running program (code page text), or "".
std::string LoadResString(UINT id);

// A message box whose text and caption are string-table entries; `suffix` is
// appended to the text (for messages that end with a path). Returns the button.
int ShowMessage(HWND owner, UINT textId, UINT captionId, UINT type, const char* suffix = nullptr);

// Appends a separator and the item `command` with the text of string `textId`
// to the window's system menu, when that menu exists and the text is not empty.
void AppendSystemMenuItem(HWND hwnd, UINT command, UINT textId);

// An icon resource of the running program at the system's large or small size.
HICON LoadAppIcon(UINT id, bool small);
