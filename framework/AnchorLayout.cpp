#include "AnchorLayout.h"

namespace anchor {

namespace {

// One direction: the near edge (left/top) and the far edge (right/bottom).
struct Span {
  int nearEdge, farEdge;
};

Span Follow(Span control, bool keepNear, bool followFar, int oldNear, int oldFar, int newNear, int newFar) {
  if (followFar) {
    const int moved = newFar - oldFar;
    control.farEdge += moved;
    if (!keepNear) control.nearEdge += moved;
  } else if (!keepNear) {
    const int moved = (newFar - newNear) / 2 - (oldFar - oldNear) / 2;
    control.nearEdge += moved;
    control.farEdge += moved;
  }
  return control;
}

}  // namespace

Rect Anchored(std::uint32_t flags, const Rect& control, const Rect& oldClient, const Rect& newClient) {
  const Span horizontal = Follow({control.left, control.right}, flags & KeepLeft, flags & FollowRight,
                                 oldClient.left, oldClient.right, newClient.left, newClient.right);
  const Span vertical = Follow({control.top, control.bottom}, flags & KeepTop, flags & FollowBottom,
                               oldClient.top, oldClient.bottom, newClient.top, newClient.bottom);
  Rect result{horizontal.nearEdge, vertical.nearEdge, horizontal.farEdge, vertical.farEdge};
  if (flags & SnapTop) result.top = newClient.top;
  if (flags & SnapLeft) result.left = newClient.left;
  if (flags & SnapRight) result.right = newClient.right;
  if (flags & SnapBottom) result.bottom = newClient.bottom;
  return result;
}

}  // namespace anchor
