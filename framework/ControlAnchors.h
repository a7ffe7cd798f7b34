// Keeps a resizable dialog's controls in place by their anchor flags
// (AnchorLayout.h): register each control once, then every size change moves
// them. Chain it into the dialog's message map:
//
//   CHAIN_MSG_MAP_MEMBER(m_anchors)     // applies on WM_SIZE, lets it through
//
//   m_anchors.Attach(m_hWnd);
//   m_anchors.Add(Item(IDCANCEL), anchor::FollowRight | anchor::FollowBottom);
//   m_anchors.Apply();
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "AnchorLayout.h"

class CControlAnchors {
 public:
  // Remembers the dialog and its client rectangle as the starting point.
  void Attach(HWND dialog);
  void Add(HWND control, std::uint32_t flags);
  // Moves every control for the current client rectangle, which becomes the
  // next starting point.
  void Apply(bool repaint = true);
  // Takes a control's current rectangle as its own again, after something
  // else (the splitter) has moved it.
  void Reread(HWND control);

  // Applies on WM_SIZE (not when minimised) and never consumes the message.
  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

 private:
  struct Record {
    HWND control;
    std::uint32_t flags;
    anchor::Rect rect;
  };

  anchor::Rect ClientRect() const;

  HWND m_dialog = nullptr;
  anchor::Rect m_client;
  std::vector<Record> m_records;
};
