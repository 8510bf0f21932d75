/*
 * Provides a wxWidgets window that plots curves over a view rectangle of the plane, with a grid,
 * tick labels and a border. Curves of three kinds are told apart by dynamic_cast: PointCurve is
 * drawn as polylines with small marks, MarkerCurve as one marker per pixel, and FunctionCurve by
 * sampling. Each paint maps the plane to pixels through Mapper, using DrawnView, which replaces a
 * degenerate view_ with a usable one. The axes are drawn first, then the clipped curves, with the
 * current curve (current_) drawn last in its active pen. The wheel zooms about the cursor and a
 * left drag pans; both go through SetView, which stores view_ and schedules a repaint.
 */
#include "plot/PlotCtrl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace {

// The margins leave room for the y tick labels on the left and the x tick labels below the plot
// area.
constexpr int kLeftMargin = 56;
constexpr int kBottomMargin = 22;
constexpr int kTopMargin = 8;
constexpr int kRightMargin = 12;

/// A "nice" tick step (1, 2 or 5 times a power of ten) for about `count` ticks.
double TickStep(double span, int count) {
  if (!(span > 0) || !std::isfinite(span)) return 1;
  const double raw = span / std::max(count, 1);
  // Scales the raw step to between 1 and 10. With span 7 and 5 ticks, raw is 1.4 and f is 1.4,
  // giving step 1. With span 30 and 4 ticks, raw is 7.5, which rounds up to 10.
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / power;
  const double nice = f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10;
  return nice * power;
}

/// How many ticks k0·step, (k0 + 1)·step, … lie at or below `end`; none when
/// the numbers are too large for the step to tell them apart.
int TickCount(double k0, double end, double step) {
  const double last = std::floor(end / step);
  if (!std::isfinite(k0) || !std::isfinite(last) || last < k0) return 0;
  // More than 201 ticks are refused, as is a k0 past the range where adding 1 changes it;
  // otherwise every tick label would be the same number.
  if (last - k0 > 200 || k0 + 1 == k0) return 0;
  return static_cast<int>(last - k0) + 1;
}

/// A tick value in the user's number format, with no more digits than needed.
wxString TickLabel(double value, double step) {
  // (k0 + i) * step can land a hair off zero, for example 3 * 0.1 - 0.3, and would print as a tiny
  // exponent instead of 0.
  if (std::fabs(value) < step * 1e-9) value = 0;
  std::ostringstream s;
  // std::locale() is the global locale, so labels use the regional decimal point; with precision
  // 10 and the default format, trailing zeros are not printed.
  s.imbue(std::locale());
  s.precision(10);
  s << value;
  return wxString::FromUTF8(s.str());
}

/// Clips the segment to the rectangle [x0, x1] × [y0, y1] (Liang–Barsky);
/// false when nothing of it is inside.
bool ClipSegment(double& ax, double& ay, double& bx, double& by, double x0, double y0, double x1,
                 double y1) {
  double t0 = 0, t1 = 1;
  const double dx = bx - ax, dy = by - ay;
  // For each edge, p is the direction along the edge's inward normal and q the distance inside it.
  // A zero p means the segment runs parallel to that edge, so it is rejected if it lies outside.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p enters through that edge and raises t0; a positive p leaves and lowers t1; once
    // t0 exceeds t1 nothing remains.
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  // The new start is computed into temporaries because b is still derived from the original a.
  const double nax = ax + t0 * dx, nay = ay + t0 * dy;
  bx = ax + t1 * dx;
  by = ay + t1 * dy;
  ax = nax;
  ay = nay;
  return true;
}

/// Maps plane coordinates to window pixels.
struct Mapper {
  wxRect area;
  PlotRect v;
  // Py flips the axis so that larger y is higher on screen. With area.y 8, height 100 and view y
  // from 0 to 10, y = 0 maps to 108 and y = 10 maps to 8.
  double Px(double x) const { return area.x + (x - v.x) / v.width * area.width; }
  double Py(double y) const { return area.y + area.height - (y - v.y) / v.height * area.height; }
};

/// Draws a polyline given in pixels, clipped to a band around the area so
/// that far points neither overflow the device's coordinates nor bend lines.
void DrawPolyline(wxDC& dc, const std::vector<std::pair<double, double>>& px, const wxRect& area) {
  // The band reaches 2 px beyond the area, so clipped ends still meet the clipping region's edge
  // instead of stopping short of it.
  const double x0 = area.x - 2, y0 = area.y - 2;
  const double x1 = area.GetRight() + 2, y1 = area.GetBottom() + 2;
  // A lone point has no segment to clip, so it is drawn as one pixel when it lies inside the band.
  if (px.size() == 1) {
    const double x = px[0].first, y = px[0].second;
    if (x >= x0 && x <= x1 && y >= y0 && y <= y1) dc.DrawPoint(wxRound(x), wxRound(y));
    return;
  }
  std::vector<wxPoint> open;
  auto flush = [&]() {
    if (open.size() >= 2) dc.DrawLines(static_cast<int>(open.size()), open.data());
    open.clear();
  };
  for (size_t i = 1; i < px.size(); ++i) {
    double ax = px[i - 1].first, ay = px[i - 1].second, bx = px[i].first, by = px[i].second;
    // A view far beyond the numbers' precision maps points to infinities.
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by) ||
        !ClipSegment(ax, ay, bx, by, x0, y0, x1, y1)) {
      flush();
      continue;
    }
    const wxPoint a(wxRound(ax), wxRound(ay)), b(wxRound(bx), wxRound(by));
    // A segment whose clipped start is the previous end extends the open run; any other start ends
    // the run and begins a new one.
    if (open.empty() || open.back() != a) {
      flush();
      open.push_back(a);
    }
    open.push_back(b);
  }
  flush();
}

/// Marks each point of `curve` inside the area. A point whose marker would
/// land on a pixel already marked is skipped, so that a table of millions of
/// rows costs at most one marker per pixel of the area.
void DrawMarkers(wxDC& dc, const wxRect& area, const Mapper& m, const MarkerCurve& curve) {
  const int pad = 3;
  // The pad of 3 px covers markers whose centres lie just outside the area but still reach into
  // it; each marker extends about 3 px from its centre.
  const int w = area.width + 2 * pad, h = area.height + 2 * pad;
  std::vector<bool> marked(static_cast<size_t>(w) * static_cast<size_t>(h), false);
  const bool cross = curve.MarkerShape() == MarkerCurve::Shape::Cross;
  // Open squares: a cross drawn on a row's square stays visible inside it.
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  for (size_t i = 0; i < curve.Count(); ++i) {
    const double fx = m.Px(curve.X(i)), fy = m.Py(curve.Y(i));
    // The test on the unrounded value keeps far-off points away from wxRound, and the one after
    // rounding catches values that round onto the band's edge.
    if (!(fx >= area.x - pad && fx < area.x - pad + w && fy >= area.y - pad && fy < area.y - pad + h)) continue;
    const int x = wxRound(fx), y = wxRound(fy);
    const int cx = x - area.x + pad, cy = y - area.y + pad;
    if (cx < 0 || cy < 0 || cx >= w || cy >= h) continue;
    // A 400 × 300 area gives a 406 × 306 grid, so at most 124236 markers are drawn.
    const size_t at = static_cast<size_t>(cy) * static_cast<size_t>(w) + static_cast<size_t>(cx);
    if (marked[at]) continue;
    marked[at] = true;
    if (cross) {
      dc.DrawLine(x - 3, y - 3, x + 4, y + 4);
      dc.DrawLine(x - 3, y + 3, x + 4, y - 4);
    } else {
      dc.DrawRectangle(x - 3, y - 3, 7, 7);
    }
  }
}

}  // namespace

PlotCtrl::PlotCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                   long style)
    : wxWindow(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, "plot") {
  // wxBG_STYLE_PAINT tells wx the paint handler fills the whole window, which
  // wxAutoBufferedPaintDC in OnPaint needs; wxFULL_REPAINT_ON_RESIZE repaints all of it on resize,
  // since the whole layout scales with the size.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetMinSize(wxSize(120, 80));
  Bind(wxEVT_PAINT, &PlotCtrl::OnPaint, this);
  Bind(wxEVT_SIZE, &PlotCtrl::OnSize, this);
  Bind(wxEVT_MOUSEWHEEL, &PlotCtrl::OnWheel, this);
  Bind(wxEVT_LEFT_DOWN, &PlotCtrl::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &PlotCtrl::OnLeftUp, this);
  Bind(wxEVT_MOTION, &PlotCtrl::OnMotion, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &PlotCtrl::OnCaptureLost, this);
}

PlotCtrl::~PlotCtrl() {
  // A drag still under way holds the mouse capture, which must be released before the window goes.
  if (HasCapture()) ReleaseMouse();
}

size_t PlotCtrl::AddCurve(std::unique_ptr<PlotCurve> curve) {
  curves_.push_back(std::move(curve));
  return curves_.size() - 1;
}

void PlotCtrl::InsertCurve(size_t index, std::unique_ptr<PlotCurve> curve) {
  index = std::min(index, curves_.size());
  curves_.insert(curves_.begin() + static_cast<long>(index), std::move(curve));
  // The current index moves along with the curve it names: when current_ is 2 and a curve is
  // inserted at 1, current_ becomes 3.
  if (current_ >= static_cast<int>(index)) ++current_;
}

void PlotCtrl::RemoveCurve(size_t index) {
  if (index >= curves_.size()) return;
  curves_.erase(curves_.begin() + static_cast<long>(index));
  // Removing the current curve leaves no curve current; removing one before it shifts the index
  // down.
  if (current_ == static_cast<int>(index))
    current_ = -1;
  else if (current_ > static_cast<int>(index))
    --current_;
}

void PlotCtrl::RemoveAllCurves() {
  curves_.clear();
  current_ = -1;
}

void PlotCtrl::SetCurrentCurve(int index) {
  // An index out of range, -1 included, means no curve is current.
  current_ = index >= 0 && index < static_cast<int>(curves_.size()) ? index : -1;
}

void PlotCtrl::SetView(const PlotRect& view) {
  view_ = view;
  Redraw();
}

void PlotCtrl::Zoom(double fx, double fy) {
  // A factor above 1 zooms in about the view's centre; zero, negative and NaN factors are ignored.
  // With fx = 2, width 10 becomes 5 around the same centre.
  if (!(fx > 0) || !(fy > 0)) return;
  const double cx = view_.x + view_.width / 2, cy = view_.y + view_.height / 2;
  view_.width /= fx;
  view_.height /= fy;
  view_.x = cx - view_.width / 2;
  view_.y = cy - view_.height / 2;
  Redraw();
}

void PlotCtrl::ShowAll() {
  const double inf = std::numeric_limits<double>::infinity();
  double xMin = inf, xMax = -inf, yMin = inf, yMax = -inf;
  auto take = [&](double x, double y) {
    // Points with a non-finite coordinate do not take part in the bounds.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x);
    yMin = std::min(yMin, y);
    yMax = std::max(yMax, y);
  };
  for (const auto& c : curves_) {
    if (auto* points = dynamic_cast<PointCurve*>(c.get())) {
      for (size_t i = 0; i < points->Count(); ++i) take(points->X(i), points->Y(i));
    } else if (auto* markers = dynamic_cast<MarkerCurve*>(c.get())) {
      for (size_t i = 0; i < markers->Count(); ++i) take(markers->X(i), markers->Y(i));
    }
  }
  // Without any finite point, the x range comes from the view on screen, so function curves are
  // sampled where the user is looking.
  if (!(xMin <= xMax)) {
    const PlotRect v = DrawnView();
    xMin = v.x;
    xMax = v.x + v.width;
  }
  for (const auto& c : curves_) {
    if (auto* f = dynamic_cast<FunctionCurve*>(c.get())) {
      // Near a pole the values grow without bound; when the extreme values
      // dwarf the rest, the range of the middle 96 % shows the curve's shape
      // instead of one spike.
      const int n = std::max(200, PlotArea().width);
      std::vector<double> values;
      values.reserve(static_cast<size_t>(n) + 1);
      for (int i = 0; i <= n; ++i) {
        const double y = f->Value(xMin + (xMax - xMin) * i / n);
        if (std::isfinite(y)) values.push_back(y);
      }
      if (values.empty()) continue;
      std::sort(values.begin(), values.end());
      // Trims 2 % at each end: 201 finite values give cut 4, so innerLow is the fifth smallest
      // value.
      const size_t cut = values.size() / 50;
      double low = values.front(), high = values.back();
      const double innerLow = values[cut], innerHigh = values[values.size() - 1 - cut];
      // The trimmed range replaces the full one only when the full range is more than ten times
      // wider.
      if (high - low > 10 * (innerHigh - innerLow)) {
        low = innerLow;
        high = innerHigh;
      }
      yMin = std::min(yMin, low);
      yMax = std::max(yMax, high);
    }
  }
  if (!(yMin <= yMax)) {
    // With no curves the view stays as it is; with curves but no finite y, the view falls back to
    // -1 .. 1.
    if (curves_.empty()) return;
    yMin = -1;
    yMax = 1;
  }
  PlotRect v{xMin, yMin, xMax - xMin, yMax - yMin};
  // Adds 2.5 % of the span on each side so points on the bounds are not drawn on the border. A
  // zero width or height stays zero here and is widened by DrawnView.
  v.x -= v.width * 0.025;
  v.width *= 1.05;
  v.y -= v.height * 0.025;
  v.height *= 1.05;
  SetView(v);
}

// Refresh(false) only schedules a repaint without erasing, since OnPaint clears the whole window
// itself.
void PlotCtrl::Redraw() { Refresh(false); }

wxRect PlotCtrl::PlotArea() const {
  const wxSize size = GetClientSize();
  // Width and height are at least 1, so the divisions by area size in Mapper, OnWheel and OnMotion
  // never divide by zero.
  return wxRect(kLeftMargin, kTopMargin, std::max(1, size.x - kLeftMargin - kRightMargin),
                std::max(1, size.y - kTopMargin - kBottomMargin));
}

PlotRect PlotCtrl::DrawnView() const {
  PlotRect v = view_;
  auto widen = [](double& start, double& extent) {
    // A view with an infinite or NaN edge falls back to -10 .. 10.
    if (!std::isfinite(start) || !std::isfinite(extent) || !std::isfinite(start + extent)) {
      start = -10;
      extent = 20;
    } else if (!(extent > 0)) {
      const double centre = start + extent / 2;
      const double half = std::max(std::fabs(centre) * 0.1, 1.0);
      start = centre - half;
      extent = 2 * half;
    }
  };
  widen(v.x, v.width);
  widen(v.y, v.height);
  return v;
}

void PlotCtrl::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Draw(dc);
}

void PlotCtrl::OnSize(wxSizeEvent& event) {
  Refresh(false);
  // Skip lets the size event also reach wx's default handling.
  event.Skip();
}

void PlotCtrl::Draw(wxDC& dc) {
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  const wxRect area = PlotArea();
  const PlotRect v = DrawnView();
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  // The axes and labels are drawn before clipping, because the labels lie in the margins outside
  // the area.
  DrawAxes(dc, area, v);
  dc.SetClippingRegion(area);
  for (size_t i = 0; i < curves_.size(); ++i)
    if (static_cast<int>(i) != current_) DrawCurve(dc, area, v, i);
  // The current curve is drawn after all the others so that it lies on top.
  if (current_ >= 0) DrawCurve(dc, area, v, static_cast<size_t>(current_));
  dc.DestroyClippingRegion();
  dc.SetPen(wxPen(wxColour(160, 160, 160)));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  // The border is drawn after clipping ends, one pixel outside the area, so curves never paint
  // over it.
  dc.DrawRectangle(wxRect(area).Inflate(1));
}

void PlotCtrl::DrawAxes(wxDC& dc, const wxRect& area, const PlotRect& v) {
  const Mapper m{area, v};
  const wxPen grid(wxColour(228, 228, 228));
  const wxPen axis(wxColour(120, 120, 120));
  dc.SetTextForeground(wxColour(60, 60, 60));

  // Asks for about one x tick per 80 px and one y tick per 40 px (below), with at least 2 ticks on
  // each axis.
  const double xs = TickStep(v.width, std::max(2, area.width / 80));
  const double kx0 = std::ceil(v.x / xs);
  const int nx = TickCount(kx0, v.x + v.width, xs);
  for (int i = 0; i < nx; ++i) {
    const double x = (kx0 + i) * xs;
    const double fx = m.Px(x);
    // With huge coordinates, a tick computed from k0 and the step can map outside the area; such a
    // tick is skipped.
    if (!(fx >= area.x - 1 && fx <= area.GetRight() + 1)) continue;  // lost precision
    const int px = wxRound(fx);
    // The tick at zero gets the darker axis pen, marking the x = 0 line.
    dc.SetPen(std::fabs(x) < xs * 1e-9 ? axis : grid);
    dc.DrawLine(px, area.y, px, area.GetBottom() + 1);
    const wxString label = TickLabel(x, xs);
    const wxSize ext = dc.GetTextExtent(label);
    dc.DrawText(label, px - ext.x / 2, area.GetBottom() + 4);
  }
  const double ys = TickStep(v.height, std::max(2, area.height / 40));
  const double ky0 = std::ceil(v.y / ys);
  const int ny = TickCount(ky0, v.y + v.height, ys);
  for (int i = 0; i < ny; ++i) {
    const double y = (ky0 + i) * ys;
    const double fy = m.Py(y);
    if (!(fy >= area.y - 1 && fy <= area.GetBottom() + 1)) continue;
    const int py = wxRound(fy);
    dc.SetPen(std::fabs(y) < ys * 1e-9 ? axis : grid);
    dc.DrawLine(area.x, py, area.GetRight() + 1, py);
    const wxString label = TickLabel(y, ys);
    const wxSize ext = dc.GetTextExtent(label);
    dc.DrawText(label, area.x - ext.x - 5, py - ext.y / 2);
  }
}

void PlotCtrl::DrawCurve(wxDC& dc, const wxRect& area, const PlotRect& v, size_t index) {
  const Mapper m{area, v};
  const PlotCurve* curve = curves_[index].get();
  const PenState state = static_cast<int>(index) == current_ ? PenState::Active : PenState::Normal;
  dc.SetPen(*curve->Pen(state));
  // The brush takes the pen's colour, so the point marks drawn below are filled.
  dc.SetBrush(wxBrush(curve->Pen(state)->GetColour()));

  if (auto* points = dynamic_cast<const PointCurve*>(curve)) {
    std::vector<std::pair<double, double>> px;
    px.reserve(points->Count());
    for (size_t i = 0; i < points->Count(); ++i) {
      // A non-finite point ends the current polyline, so the curve shows a gap there instead of a
      // line to infinity.
      if (!std::isfinite(points->X(i)) || !std::isfinite(points->Y(i))) {
        DrawPolyline(dc, px, area);
        px.clear();
        continue;
      }
      px.emplace_back(m.Px(points->X(i)), m.Py(points->Y(i)));
    }
    DrawPolyline(dc, px, area);
    // Marks at the points while they are far enough apart to be told apart.
    if (points->Count() > 0 && points->Count() <= static_cast<size_t>(area.width / 6)) {
      for (size_t i = 0; i < points->Count(); ++i) {
        const double x = m.Px(points->X(i)), y = m.Py(points->Y(i));
        if (x >= area.x - 3 && x <= area.GetRight() + 3 && y >= area.y - 3 &&
            y <= area.GetBottom() + 3)
          dc.DrawRectangle(wxRound(x) - 2, wxRound(y) - 2, 5, 5);
      }
    }
  } else if (auto* markers = dynamic_cast<const MarkerCurve*>(curve)) {
    DrawMarkers(dc, area, m, *markers);
  } else if (auto* f = dynamic_cast<const FunctionCurve*>(curve)) {
    // The function is sampled over the visible x range with about one sample per pixel. Each
    // returned run is drawn as its own polyline.
    const auto runs = SampleFunction([f](double x) { return f->Value(x); }, v.x, v.x + v.width,
                                     std::max(area.width, 2), v.y, v.y + v.height);
    for (const PlotPolyline& run : runs) {
      std::vector<std::pair<double, double>> px;
      px.reserve(run.size());
      for (const auto& p : run) px.emplace_back(m.Px(p.first), m.Py(p.second));
      DrawPolyline(dc, px, area);
    }
  }
}

void PlotCtrl::OnWheel(wxMouseEvent& event) {
  if (event.GetWheelRotation() == 0) return;
  const PlotRect v = DrawnView();
  const wxRect area = PlotArea();
  // The fractions are clamped, so a wheel turn over the margins zooms about the nearest edge of
  // the view.
  const double fx = (event.GetX() - area.x) / static_cast<double>(area.width);
  const double fy = 1 - (event.GetY() - area.y) / static_cast<double>(area.height);
  const double px = v.x + v.width * std::clamp(fx, 0.0, 1.0);
  const double py = v.y + v.height * std::clamp(fy, 0.0, 1.0);
  const double factor = event.GetWheelRotation() > 0 ? 1 / 1.25 : 1.25;
  PlotRect n{0, 0, v.width * factor, v.height * factor};
  // The plane point under the cursor stays at the same place on screen. With x from 0 to 10 and
  // the cursor at 0.2 of the width, px is 2. Zooming in by 0.8 gives width 8 and n.x 0.4, and (2 −
  // 0.4) / 8 is again 0.2.
  n.x = px - (px - v.x) * factor;
  n.y = py - (py - v.y) * factor;
  SetView(n);
}

void PlotCtrl::OnLeftDown(wxMouseEvent& event) {
  dragging_ = true;
  dragStart_ = event.GetPosition();
  // The drag pans from the view as drawn, so a degenerate view_ is replaced by the one on screen.
  dragView_ = DrawnView();
  // Capturing keeps motion events coming while the mouse moves outside the window during the drag.
  if (!HasCapture()) CaptureMouse();
  SetFocus();
}

void PlotCtrl::OnLeftUp(wxMouseEvent&) {
  dragging_ = false;
  if (HasCapture()) ReleaseMouse();
}

void PlotCtrl::OnMotion(wxMouseEvent& event) {
  if (!dragging_ || !event.LeftIsDown()) return;
  const wxRect area = PlotArea();
  const wxPoint d = event.GetPosition() - dragStart_;
  // Each motion offsets the view from the drag's start rather than from the last motion, so the
  // pan follows the mouse without piling up rounding. Moving 50 px right on a 500 px area showing
  // a width of 10 lowers n.x by 1; y is added because screen y grows downward.
  PlotRect n = dragView_;
  n.x -= d.x * dragView_.width / area.width;
  n.y += d.y * dragView_.height / area.height;
  SetView(n);
}

// Losing the capture to another window ends the drag, so later motion without a new press does not
// pan.
void PlotCtrl::OnCaptureLost(wxMouseCaptureLostEvent&) { dragging_ = false; }
