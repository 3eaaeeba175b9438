/*
 * Computes right-angled connector routes between two boxes measured in twips. ComputeRoute turns
 * each box into Edges and tests where the target lies relative to the source, using fixed margins:
 * 300 twips for "well below" or "well right", and bands of 200 and 150 for "in line". It then
 * passes both to one of ten shape builders. Each builder fills a Route: Left and Top place the
 * connector, and the record gives its size, visible segments, segment ends and arrowhead corner,
 * all relative to that point. SetupLine reads two widgets' rectangles and applies the result to a
 * connector.
 */
#include "clsSetDirPos.h"

#include <cmath>

#include "TwipsWidget.h"
#include "VexaDirection.h"

namespace {

// Every compared or stored value is a single-precision number.
float single(double value) { return static_cast<float>(value); }
// Takes the absolute value in double and rounds once, so stored lengths such as the centre gap
// never go negative.
float absSingle(double value) { return single(std::fabs(value)); }

// The two boxes' edges and centres, as single-precision values.
struct Edges {
  // L, T, W and H copy the box. R and B are summed in double and rounded once, and so are the
  // centres X and Y. For example, Left 100 and Width 301 give R 401 and X 250.5.
  float L, T, W, H, R, B, X, Y;
  explicit Edges(const TwipsRect& box)
      : L(box.Left),
        T(box.Top),
        W(box.Width),
        H(box.Height),
        R(single(double(box.Left) + box.Width)),
        B(single(double(box.Top) + box.Height)),
        X(single(double(box.Left) + box.Width / 2.0)),
        Y(single(double(box.Top) + box.Height / 2.0)) {}
};

// Segments chain end to start, so only a leading run can show. A count of 0 hides all four, and
// any count above 4 acts as 4.
void showSegments(clsControlPos& r, int count) {
  r.FirstLineVisible = count >= 1;
  r.SecondLineVisible = count >= 2;
  r.ThirdLineVisible = count >= 3;
  r.FourthLineVisible = count >= 4;
}

void setSize(clsControlPos& r, double width, double height) {
  r.ControlWidth = single(width);
  r.ControlHeight = single(height);
}

void setArrow(clsControlPos& r, ArrowDir direction, double left, double top) {
  r.ArrowDirection = direction;
  r.ImgLeft = single(left);
  r.ImgTop = single(top);
}

void setFirst(clsControlPos& r, double x1, double y1, double x2, double y2) {
  r.FirstLineX1 = single(x1);
  r.FirstLineY1 = single(y1);
  r.FirstLineX2 = single(x2);
  r.FirstLineY2 = single(y2);
}

void setSecond(clsControlPos& r, double x2, double y2) {
  r.SecondLineX2 = single(x2);
  r.SecondLineY2 = single(y2);
}

void setThird(clsControlPos& r, double x2, double y2) {
  r.ThirdLineX2 = single(x2);
  r.ThirdLineY2 = single(y2);
}

void setFourth(clsControlPos& r, double x2, double y2) {
  r.FourthLineX2 = single(x2);
  r.FourthLineY2 = single(y2);
}

using Route = clsSetDirPos::Route;

// Target well below and to the left: down, left, down.
Route belowLeft(const Edges& s, const Edges& t) {
  // Left is t.X - 75 and the width adds 75 to the centre gap. The arrowhead at x 0 is therefore
  // centred on t.X, and the first segment at w - 10 lands on s.X - 10.
  Route route{single(t.X - 75.0), s.B, {}};
  clsControlPos& r = route.Record;
  setSize(r, absSingle(t.X - double(s.X)) + 75.0, absSingle(t.T - double(s.B)));
  const float w = r.ControlWidth, h = r.ControlHeight;
  showSegments(r, 3);
  setArrow(r, DownArrow, 0, h - 150.0);
  setFirst(r, w - 10.0, 0, w - 10.0, 150);
  setSecond(r, 75, 150);
  setThird(r, 75, h - 150.0);
  return route;
}

// Target well below and to the right: down, right, down.
Route belowRight(const Edges& s, const Edges& t) {
  // Worked case: a source at 0,0 of 1200x600 and a target at 2000,1500 of 1200x600 give Left 600,
  // Top 600, width 2075 and height 900. The arrowhead at 1925,750 has its centre column w - 75 =
  // 2000, which is on t.X = 2600.
  Route route{s.X, s.B, {}};
  clsControlPos& r = route.Record;
  setSize(r, absSingle(t.X - double(s.X)) + 75.0, absSingle(t.T - double(s.B)));
  const float w = r.ControlWidth, h = r.ControlHeight;
  showSegments(r, 3);
  setArrow(r, DownArrow, w - 150.0, h - 150.0);
  setFirst(r, 10, 0, 10, 150);
  setSecond(r, w - 75.0, 150);
  setThird(r, w - 75.0, h - 150.0);
  return route;
}

// Target well below, roughly in line: one vertical segment.
Route belowInLine(const Edges& s, const Edges& t) {
  Route route{s.X, s.B, {}};
  clsControlPos& r = route.Record;
  setSize(r, 150, absSingle(t.T - double(s.B)));
  const float h = r.ControlHeight;
  showSegments(r, 1);
  setArrow(r, DownArrow, 0, h - 150.0);
  // 70 is 75 - 10/2. The segment stops at h - 150, where the arrowhead starts, and the height is
  // the whole gap from s.B to t.T.
  setFirst(r, 75 - 10 / 2.0, 0, 75 - 10 / 2.0, h - 150.0);
  return route;
}

// Target well to the right and lower: right, down, right.
Route rightLower(const Edges& s, const Edges& t) {
  Route route{s.R, s.Y, {}};
  clsControlPos& r = route.Record;
  // Top is s.Y and the height adds 75, so the arrowhead at h - 150 is centred on t.Y, the row the
  // third segment runs along.
  setSize(r, absSingle(t.L - double(s.R)), absSingle(t.Y - double(s.Y)) + 75.0);
  const float w = r.ControlWidth, h = r.ControlHeight;
  showSegments(r, 3);
  setArrow(r, RightArrow, w - 150.0, h - 150.0);
  setFirst(r, 0, 10, 150, 10);
  setSecond(r, 150, h - 75.0);
  setThird(r, w - 150.0, h - 75.0);
  return route;
}

// Target well to the right, roughly in line: one horizontal segment.
Route rightInLine(const Edges& s, const Edges& t) {
  Route route{s.R, single(s.Y - 75.0), {}};
  clsControlPos& r = route.Record;
  setSize(r, absSingle(t.L - double(s.R)), 150);
  const float w = r.ControlWidth;
  showSegments(r, 1);
  setArrow(r, RightArrow, w - 150.0, 0);
  setFirst(r, 0, 75 - 10 / 2.0, w - 150.0, 75 - 10 / 2.0);
  return route;
}

// Target well to the right and higher: right, up, right.
Route rightHigher(const Edges& s, const Edges& t) {
  // Top is t.Y - 75, so the arrowhead and the third segment at y 75 are centred on t.Y, and the
  // first segment at h - 10 starts at s.Y - 10.
  Route route{s.R, single(t.Y - 75.0), {}};
  clsControlPos& r = route.Record;
  setSize(r, absSingle(t.L - double(s.R)), absSingle(t.Y - double(s.Y)) + 75.0);
  const float w = r.ControlWidth, h = r.ControlHeight;
  showSegments(r, 3);
  setArrow(r, RightArrow, w - 150.0, 0);
  setFirst(r, 0, h - 10.0, 150, h - 10.0);
  setSecond(r, 150, 75);
  setThird(r, w - 150.0, 75);
  return route;
}

// Target near, its top-left corner right of and below the source centre:
// down, left, up, right.
Route nearBelowRight(const Edges& s, const Edges& t) {
  // Left is s.X - 150, so the first segment drops from s.X and the arrowhead ends at t.L. The
  // floor of 160 keeps w - 150 at or right of the third segment's x of 10.
  float w = single(double(t.L) - s.X + 150.0);
  if (w < 160) w = 160;
  const float h = single(absSingle(t.Y - double(s.B)) + (t.H / 2.0 + 300.0));
  Route route{single(s.X - 150.0), 0, {}};
  clsControlPos& r = route.Record;
  float imgTop = 0;
  float firstTop = 0;
  // If the arrowhead row t.Y - 75 is not below s.B, the connector starts at that row and the first
  // segment begins lower, at s.B. Otherwise the connector starts at s.B and the arrowhead moves
  // down to t.Y - 75.
  if (single(t.Y - 75.0) <= s.B) {
    route.Top = single(t.Y - 75.0);
    firstTop = single(double(s.B) - t.Y + 75.0);
  } else {
    route.Top = s.B;
    imgTop = single(absSingle(t.Y - double(s.B)) - 75.0);
  }
  setSize(r, w, h);
  showSegments(r, 4);
  setArrow(r, RightArrow, w - 150.0, imgTop);
  setFirst(r, 150, firstTop, 150, h - 10.0);
  setSecond(r, 10, h - 10.0);
  setThird(r, 10, imgTop + 75.0);
  setFourth(r, w - 150.0, imgTop + 75.0);
  return route;
}

// Target near, overlapping the source's rows, its left edge right of the
// source's: down, left, up, right.
Route nearOverlapRight(const Edges& s, const Edges& t) {
  // left is s.L - 300 and halfPlus reaches back to the centre, so dropX lands on s.X - 10. When
  // t.L > s.X, the right edge lands on t.L.
  const float halfPlus = single(s.W / 2.0 + 300.0);
  const float w = t.L > s.X ? single(absSingle(t.L - double(s.X)) + double(halfPlus)) : halfPlus;
  const float h = single(absSingle(double(s.B) - t.Y) + 75.0 + 150.0);
  const float left = single((s.X - s.W / 2.0) - 300.0);
  Route route{left, 0, {}};
  clsControlPos& r = route.Record;
  setSize(r, w, h);
  showSegments(r, 4);
  const double dropX = double(halfPlus) - 10.0;
  // A target centre above s.B puts the top at t.Y - 75 and the horizontal run 140 below s.B.
  // Otherwise the connector starts at s.B and the run is at 150.
  if (t.Y < s.B) {
    route.Top = single(t.Y - 75.0);
    setFirst(r, dropX, h - 150.0, dropX, h - 10.0);
    setSecond(r, 10, h - 10.0);
  } else {
    route.Top = s.B;
    setFirst(r, dropX, 0, dropX, 150);
    setSecond(r, 10, 150);
  }
  const float imgLeft = absSingle(double(t.L) - left - 150.0);
  setArrow(r, RightArrow, imgLeft, 0);
  setThird(r, 10, 75);
  setFourth(r, imgLeft, 75);
  return route;
}

// Target near, left of the source centre and not entirely above: down,
// left, up into the arrowhead.
Route nearLeft(const Edges& s, const Edges& t) {
  const float tyAbove = single(t.Y - 75.0);
  // Left is t.L - 150, so the right edge is s.X, the first segment drops from s.X - 10 and the
  // arrowhead at x 0 ends at t.L.
  const float w = single(absSingle(double(s.X) - t.L) + 150.0);
  const float h = tyAbove > s.B ? absSingle((double(t.Y) - s.B) + t.H / 2.0 + 300.0)
                                : single(t.H / 2.0 + 300.0 + 75.0);
  // If tyAbove is above s.B, the connector starts there and the first segment begins s.B - tyAbove
  // lower. If it is below, the connector starts at s.B and the arrowhead moves down by tyAbove -
  // s.B. If they are equal, both offsets are 0.
  Route route{single(t.L - 150.0), tyAbove < s.B ? tyAbove : s.B, {}};
  clsControlPos& r = route.Record;
  const float imgTop = tyAbove < s.B ? 0.0f : single((double(t.Y) - s.B) - 75.0);
  const float firstTop = tyAbove > s.B ? 0.0f : single((double(s.B) - t.Y) + 75.0);
  setSize(r, w, h);
  showSegments(r, 3);
  setArrow(r, RightArrow, 0, imgTop);
  setFirst(r, w - 10.0, firstTop, w - 10.0, h - 10.0);
  setSecond(r, 1, h - 10.0);
  setThird(r, 1, imgTop + 75.0);
  return route;
}

// Target to the left and above (also a box linked to itself): down, left,
// up into the arrowhead.
Route leftAbove(const Edges& s, const Edges& t) {
  Route route{single(t.L - 150.0), single(t.Y - 75.0), {}};
  clsControlPos& r = route.Record;
  // The first segment starts at h - 150, which is s.B when s.B is at or below t.Y, and it runs 130
  // down before turning left.
  setSize(r, absSingle(double(s.X) - t.L) + 150.0, absSingle(double(s.B) - t.Y) + 225.0);
  const float w = r.ControlWidth, h = r.ControlHeight;
  showSegments(r, 3);
  setArrow(r, RightArrow, 0, 0);
  setFirst(r, w - 20.0, h - 150.0, w - 20.0, h - 20.0);
  setSecond(r, 1, h - 20.0);
  setThird(r, 1, 75);
  return route;
}

}  // namespace

clsSetDirPos::Route clsSetDirPos::ComputeRoute(const TwipsRect& FromBox, const TwipsRect& ToBox) {
  const Edges s(FromBox);
  const Edges t(ToBox);
  // Both comparisons are strict, so a gap of exactly 300 twips counts as neither well below nor
  // well right.
  const bool wellBelow = single(s.B + 300.0) < t.T;
  const bool wellRight = single(s.R + 300.0) < t.L;
  // These tests run first, so a target that is both well below and well right still gets a below
  // route.
  if (wellBelow && single(t.X + 200.0) < s.X) return belowLeft(s, t);
  if (wellBelow && single(s.X + 200.0) < t.X) return belowRight(s, t);
  if (wellBelow) return belowInLine(s, t);
  // The target is lower if t.Y is more than 150 below s.Y, in line if it is within 150 either way,
  // and higher otherwise.
  if (wellRight && single(s.Y + 150.0) < t.Y) return rightLower(s, t);
  if (wellRight && single(s.Y - 150.0) <= t.Y) return rightInLine(s, t);
  if (wellRight) return rightHigher(s, t);
  if (s.X <= t.L && s.Y <= t.T) return nearBelowRight(s, t);
  if (s.B > t.T && t.L > s.L) return nearOverlapRight(s, t);
  if (s.B < t.B && t.L < s.X) return nearLeft(s, t);
  // If FromBox equals ToBox and the width is positive, X exceeds L, so none of the three near
  // tests holds and the box routes to itself here.
  return leftAbove(s, t);
}

bool clsSetDirPos::SetupLine(const TwipsWidget* FromControl, const TwipsWidget* ToControl,
                             VexaDirection* LineObject) const {
  if (!FromControl || !ToControl || !LineObject) return false;
  const Route route = ComputeRoute(FromControl->twipsRect(), ToControl->twipsRect());
  LineObject->moveTwips(route.Left, route.Top);
  // The record's coordinates are relative to the position just set, so both must come from this
  // same route.
  LineObject->ChangeControl(route.Record);
  return true;
}
