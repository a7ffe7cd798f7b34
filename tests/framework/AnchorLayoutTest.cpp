// The anchor arithmetic: where a control goes when the client area changes.
#include <gtest/gtest.h>

#include <ostream>

#include "AnchorLayout.h"

using namespace anchor;

namespace anchor {
std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
}  // namespace anchor

namespace {

struct AnchorCase {
  const char* what;
  std::uint32_t flags;
  Rect control;
  Rect oldClient;
  Rect newClient;
  Rect expected;
};

// A control at 10,20 .. 60,40 in a 400 x 300 client area unless a case says otherwise.
constexpr Rect kControl{10, 20, 60, 40};
constexpr Rect kClient{0, 0, 400, 300};

const AnchorCase kCases[] = {
    // Both directions anchored as the main window's controls are.
    {"buttons travel with the bottom right corner (0xC)", FollowRight | FollowBottom, kControl, kClient,
     {0, 0, 450, 330}, {60, 50, 110, 70}},
    {"edits stay left and travel with the bottom (0xA)", KeepLeft | FollowBottom, kControl, kClient, {0, 0, 450, 330},
     {10, 50, 60, 70}},
    {"trees grow in height (0xB)", KeepTop | KeepLeft | FollowBottom, kControl, kClient, {0, 0, 450, 330},
     {10, 20, 60, 70}},
    {"lists grow both ways (0xF)", KeepTop | KeepLeft | FollowRight | FollowBottom, kControl, kClient,
     {0, 0, 450, 330}, {10, 20, 110, 70}},
    {"keep only: nothing moves", KeepTop | KeepLeft, kControl, kClient, {0, 0, 450, 330}, kControl},
    {"shrinking moves followers back", FollowRight | FollowBottom, kControl, kClient, {0, 0, 380, 290},
     {-10, 10, 40, 30}},
    {"a stretched control can shrink past its left edge", KeepLeft | FollowRight | KeepTop, kControl, kClient,
     {0, 0, 340, 300}, {10, 20, 0, 40}},

    // Without either bit of a direction the control is re-centred by integer halves.
    {"re-centred both ways, even sizes", 0, kControl, kClient, {0, 0, 500, 360}, {60, 50, 110, 70}},
    {"odd new width: half of 401 is 200", KeepTop, kControl, kClient, {0, 0, 401, 300}, kControl},
    {"odd old width: 201/2 - 101/2 = 50, not 50.0 rounded from 100/2", KeepTop, kControl, {0, 0, 101, 300},
     {0, 0, 201, 300}, {60, 20, 110, 40}},
    {"odd to even: 102/2 - 101/2 = 1 although the width grew by one", KeepTop, kControl, {0, 0, 101, 300},
     {0, 0, 102, 300}, {11, 20, 61, 40}},
    {"even to odd shrink: 101/2 - 102/2 = -1", KeepTop, kControl, {0, 0, 102, 300}, {0, 0, 101, 300},
     {9, 20, 59, 40}},
    {"shrinking re-centres to the left and up", 0, kControl, kClient, {0, 0, 300, 201}, {-40, -30, 10, -10}},
    {"vertical re-centring alone keeps the horizontal edges", KeepLeft, kControl, kClient, {0, 0, 999, 303},
     {10, 21, 60, 41}},
    {"only the client size counts, not where it starts", KeepTop, kControl, {50, 0, 150, 300}, {0, 0, 120, 300},
     {20, 20, 70, 40}},

    // Snap bits put an edge on the client's edge after the rest.
    {"snap left and right span the client", KeepTop | SnapLeft | SnapRight, kControl, kClient, {0, 0, 450, 300},
     {0, 20, 450, 40}},
    {"snap top and bottom span the client", KeepLeft | SnapTop | SnapBottom, kControl, kClient, {0, 0, 400, 333},
     {10, 0, 60, 333}},
    {"snap overrides the followed edge", FollowRight | FollowBottom | SnapBottom, kControl, kClient,
     {0, 0, 420, 310}, {30, 30, 80, 310}},
    {"snap to a client that does not start at zero", SnapTop | SnapLeft | KeepTop | KeepLeft, kControl, kClient,
     {5, 7, 400, 300}, {5, 7, 60, 40}},

    {"an unchanged client changes nothing", FollowRight | FollowBottom, kControl, kClient, kClient, kControl},
};

TEST(AnchorLayout, TableOfFlagsAndClientChanges) {
  for (const AnchorCase& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Anchored(c.flags, c.control, c.oldClient, c.newClient), c.expected);
  }
}

TEST(AnchorLayout, RepeatedSmallStepsEndWhereOneBigStepDoes) {
  // Each size change starts from the last one, so halves must not drift:
  // growing one pixel at a time from 100 to 110 moves a centred control by
  // 110/2 - 100/2 = 5 in total, the same as one step.
  Rect control = kControl;
  for (int width = 100; width < 110; ++width)
    control = Anchored(KeepTop, control, {0, 0, width, 300}, {0, 0, width + 1, 300});
  EXPECT_EQ(control, Anchored(KeepTop, kControl, {0, 0, 100, 300}, {0, 0, 110, 300}));
  EXPECT_EQ(control, (Rect{15, 20, 65, 40}));
}

}  // namespace
