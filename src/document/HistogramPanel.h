#pragma once
// One histogram panel per channel: the view over the channel's 65536-bin
// histogram (zoom, pan, binning), the channel's own display range and gamma,
// and the arithmetic of dragging the panel's markers and gamma curve. The
// histogram window only draws what this computes and forwards the mouse.
#include <cstdint>
#include <string>
#include <vector>

#include "document/ChannelDisplay.h"
#include "document/Composite.h"
#include "document/Contrast.h"
#include "foundation/Types.h"
#include "numeric/Histogram.h"

namespace orbelin {

// What a call changed, as bits, so the window knows what to redo.
using THistogramChanges = uint8_t;
inline constexpr THistogramChanges hcNone = 0;
inline constexpr THistogramChanges hcView = 1;     // the panel's picture: repaint it
inline constexpr THistogramChanges hcDisplay = 2;  // the channel's mapping: take DisplayLut() and redraw the composite

enum THistogramScaleMode : uint8_t { smLinear, smSquareRoot, smCubeRoot };

// What the pointer is over; the window shows the default, move-all,
// horizontal-resize and vertical-resize cursors for them.
enum THistogramHit : uint8_t { hkNone, hkPan, hkMin, hkMax, hkGamma };

// The main window's automatic contrast, which global panels follow.
struct TGlobalContrast {
  double Contrast = kDefaultContrast;  // negative: "Full range"
  int32_t DisplayBits = 16;
};

struct TPanelRgb {
  uint8_t Red = 255;
  uint8_t Green = 255;
  uint8_t Blue = 255;
  friend bool operator==(const TPanelRgb&, const TPanelRgb&) = default;
};

// The range a global panel shows for the cut-off fraction x over a histogram
// (empty: no frame yet). A negative x ("Full range") gives what the composite
// uses then, 0 .. 2^displayBits - 1. Always Low < High.
TDisplayRange PanelCutOff(const TCardinalDynArray& histogram, double x, int32_t displayBits);

class THistogramPanel {
public:
  static constexpr int32_t kMinZoom = 1;
  static constexpr int32_t kMaxZoom = 64;
  static constexpr int32_t kTextStrip = 16;   // below the plot: the value texts, and the pan handle
  static constexpr int32_t kBarHeadroom = 6;  // between the tallest bar and the top
  static constexpr int32_t kHitSlack = 2;     // pixels around a marker or the curve that still hit it
  static constexpr double kMinDragGamma = 0.1;
  static constexpr double kMaxDragGamma = 10;

  explicit THistogramPanel(int32_t channelIndex = 0, int32_t width = 344, int32_t height = 120,
                           TGlobalContrast global = {});

  int32_t ChannelIndex() const { return channelIndex_; }
  TPanelRgb Colour() const { return colour_; }
  void SetColour(TPanelRgb colour) { colour_ = colour; }

  // --- source and view ---
  // Copies the shown frame's histogram of the channel (nullptr: none), so the
  // frame store may change afterwards, and resets the view to the data.
  THistogramChanges SetSource(const THistogram* histogram);
  bool HasSource() const { return !source_.empty(); }
  const TCardinalDynArray& Source() const { return source_; }
  const TGlobalContrast& Global() const { return global_; }
  // Only stores it; ResetAllToGlobal of the panel list applies it.
  void SetGlobal(TGlobalContrast global) { global_ = global; }

  int32_t ViewStart() const { return viewStart_; }  // first shown column, in units of BinsPerColumn
  int32_t BinsPerColumn() const { return binsPerColumn_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  const TCardinalDynArray& Binned() const { return binned_; }
  uint16_t DataMin() const { return dataMin_; }
  uint16_t DataMax() const { return dataMax_; }

  // Data range again; with recompute, a global panel takes gamma 1 and the
  // global cut-off; then the view start is kept in range and the columns binned.
  void Rebin(bool recompute);
  // Fits the view to the data, as tightly as whole powers of two allow, centred.
  THistogramChanges ResetView();
  THistogramChanges SetZoom(int32_t binsPerColumn);
  THistogramChanges SetViewStart(int32_t viewStart);
  THistogramChanges SetPanelSize(int32_t width, int32_t height);
  bool CanZoomIn() const { return binsPerColumn_ > kMinZoom; }
  bool CanZoomOut() const { return binsPerColumn_ < kMaxZoom; }
  // Also after zooming in to one value per column: the view goes back to the data.
  bool CanResetZoom() const { return HasSource(); }
  // The four buttons' commands (zoom in shows fewer values per column).
  THistogramChanges ZoomIn();
  THistogramChanges ZoomOut();
  THistogramChanges ResetZoom();

  // --- display range and gamma ---
  bool UseGlobal() const { return useGlobal_; }
  uint16_t Min() const { return min_; }
  uint16_t Max() const { return max_; }
  double Gamma() const { return gamma_; }
  // Each clamps to keep Min < Max and turns the panel to its own setting.
  THistogramChanges SetDisplayMin(int32_t value);
  THistogramChanges SetDisplayMax(int32_t value);
  // A gamma that is not a positive number is ignored.
  THistogramChanges SetGamma(double gamma);
  // All three at once, for restoring a saved display: no order of the single
  // setters can restore a range lying wholly above or below the current one.
  THistogramChanges SetDisplay(int32_t min, int32_t max, double gamma);
  // Back to the global contrast; with recompute even when already on it
  // (after the global contrast changed).
  THistogramChanges UseGlobalSetting(bool recompute = false);
  // A cut-off preset: the panel's own range from the fraction x, gamma kept.
  THistogramChanges ApplyCutOff(double x);
  // The channel's display table: empty while global (the composite then uses
  // its automatic range), else BuildLut(Min, Max, Gamma).
  TByteDynArray DisplayLut() const;
  // The panel's setting as the document keeps a channel's display (a global
  // panel gives the plain global record, whatever range it shows).
  TChannelDisplay Display() const;
  // Takes the document's setting of the channel: global, or its own range
  // and gamma. Nothing changes when the panel shows that already.
  THistogramChanges ApplyDisplay(const TChannelDisplay& display);

  // --- pointer ---
  THistogramHit HitTest(int32_t x, int32_t y) const;
  // Left-button press: starts a drag when something is hit.
  bool BeginDrag(int32_t x, int32_t y);
  THistogramChanges DragTo(int32_t x, int32_t y);
  void EndDrag() { dragKind_ = hkNone; }
  bool Dragging() const { return dragKind_ != hkNone; }
  THistogramHit DragKind() const { return dragKind_; }

  // --- drawing ---
  int32_t PlotBottom() const { return height_ - kTextStrip; }  // r: the bars stand on it
  int32_t TallestBar() const;                                  // r - 6, never negative
  // Sample value of a column, and the column of a value (may lie outside the panel).
  int64_t ColumnValue(int32_t column) const { return (int64_t{viewStart_} + column) * binsPerColumn_; }
  int32_t ValueColumn(int32_t value) const { return value / binsPerColumn_ - viewStart_; }
  bool ColumnInside(int32_t column) const { return column >= 0 && column < width_; }
  // Width bar heights in pixels for the scale mode.
  void BarHeights(THistogramScaleMode mode, std::vector<int32_t>& heights) const;
  // Black up to Min, the panel colour from Max on, and between them the
  // colour darkened by t^Gamma.
  TPanelRgb BarColour(int32_t column) const;
  // The gamma curve's height at a column, r - t^(1/Gamma) * r (r at and below Min).
  double CurveY(int32_t column) const;
  // Yellow over dark reds and greens, red otherwise.
  TPanelRgb MarkerColour() const;
  int64_t FirstShownValue() const { return ColumnValue(0); }
  int64_t AfterLastShownValue() const { return ColumnValue(width_); }
  std::string GammaText() const;

private:
  void GlobalCutOff(double x);
  int32_t ClampedViewStart(int64_t viewStart, int64_t bound) const;
  double CurveT(int64_t value) const;

  int32_t channelIndex_;
  TPanelRgb colour_;
  TGlobalContrast global_;
  TCardinalDynArray source_;
  int32_t viewStart_ = 0;
  int32_t binsPerColumn_ = 4;
  int32_t width_;
  int32_t height_;
  TCardinalDynArray binned_;
  bool useGlobal_ = true;
  uint16_t dataMin_ = 0;
  uint16_t dataMax_ = 0;
  uint16_t min_ = 0;
  uint16_t max_ = 255;
  double gamma_ = 1;

  THistogramHit dragKind_ = hkNone;
  int32_t pressX_ = 0;
  int32_t pressValue_ = 0;
  int32_t lastX_ = 0;
  int32_t lastY_ = 0;
};

}  // namespace orbelin
