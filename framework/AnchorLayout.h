// Where a control goes when its window's client area changes, by its anchor
// flags. Pure arithmetic, no Win32: CControlAnchors applies it to controls.
#pragma once

#include <cstdint>

namespace anchor {

enum Flags : std::uint32_t {
  KeepTop = 0x1,       // top edge stays
  KeepLeft = 0x2,      // left edge stays
  FollowRight = 0x4,   // right edge (and the left one too, without KeepLeft) follows the client's right edge
  FollowBottom = 0x8,  // bottom edge (and the top one too, without KeepTop) follows the client's bottom edge
  SnapTop = 0x100,     // top edge = client top
  SnapLeft = 0x200,    // left edge = client left
  SnapRight = 0x400,   // right edge = client right
  SnapBottom = 0x800,  // bottom edge = client bottom
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The control's new rectangle when the client rectangle changes from
// `oldClient` to `newClient`. Without either bit of a direction the control
// keeps its size and is re-centred: both edges move by half the new client
// extent minus half the old one, each half an integer (rounded down).
Rect Anchored(std::uint32_t flags, const Rect& control, const Rect& oldClient, const Rect& newClient);

}  // namespace anchor
