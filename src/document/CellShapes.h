#pragma once
// The two shapes a cell owns: its outline and the optional MTOC marker. The
// document's drawing commands and the analysis read and change them only
// through this interface, so both stay free of the GUI: the window supplies
// shapes backed by its ROIs (roi/RoiCellShapes.h), the command line and the
// tests plain point holders (PlainCellShapes.h).
#include <functional>
#include <memory>

#include "foundation/Types.h"

namespace orbelin {

class TRegionOfInterest;

class TCellShapes {
public:
  virtual ~TCellShapes() = default;

  // The outline polygon in image pixels, read as closed by the analysis.
  virtual const TPoints& OutlinePoints() const = 0;
  virtual void SetOutlinePoints(const TPoints& points) = 0;
  // Drawing: a new vertex at the end (shapes may skip one equal to the last),
  // the last vertex moved, or the last vertex doubled (always).
  virtual void AddOutlinePoint(const TPoint& point) = 0;
  virtual void SetLastOutlinePoint(const TPoint& point) = 0;
  virtual void DuplicateLastOutlinePoint() = 0;
  // The user finished the outline: it becomes closed, loses repeated
  // consecutive vertices and, where shapes are shown, is selected.
  virtual void CloseOutline() = 0;

  virtual bool HasMarker() const = 0;
  // The marker's point; (0, 0) without a marker.
  virtual TPoint MarkerPoint() const = 0;
  // Moves an existing marker; without one nothing happens.
  virtual void SetMarkerPoint(const TPoint& point) = 0;
  // Creates the marker at point (a white dot, marker size 8, pen width 2).
  // shown: its frame is the one in the view, whose shapes it joins at once.
  virtual void PlaceMarker(const TPoint& point, bool shown) = 0;
  // Frees the marker, if any.
  virtual void RemoveMarker() = 0;

  // The ROIs behind the shapes, for finding a cell from an edited ROI; null
  // where the shapes are not ROIs. Only their addresses are compared.
  virtual TRegionOfInterest* OutlineRoi() const = 0;
  virtual TRegionOfInterest* MarkerRoi() const = 0;
};

// What the document asks of a shapes factory when a cell is born.
struct TNewCellShapes {
  TPoints Outline;
  // The user starts drawing it: an open outline whose last vertex follows the
  // pointer. Otherwise a finished, closed outline (read from a file).
  bool Drawing = false;
  // The cell's frame is the one in the view.
  bool Shown = false;
};

using TCellShapesFactory = std::function<std::unique_ptr<TCellShapes>(const TNewCellShapes& request)>;

}  // namespace orbelin
