#pragma once
// What the labelling view draws over its picture: the selected object's superpixels (or, with
// Alt held, every labelled superpixel) in green, the superpixel under the cursor in blue, and the
// object's outline in red. Window's thread only.
//
// The green superpixels are one path, filled once; the pointer moving over the overlay draws
// again only the boxes of the superpixel it leaves and the one it reaches.
#include "framework/core/LLKCObjectDeque.h"
#include "imagekit/VSKCImageSample.h"
#include "ui/widgets/QELBPicturebox.h"

// What the overlay reads of its view.
class VSKPLabelingViewOverlaySource {
public:
  virtual ~VSKPLabelingViewOverlaySource() = default;
  // The sample once its operation has reported, else null.
  virtual const VSKCImageSample* shownSample() const = 0;
  // The picture box the overlay lies over; the sample is in the image pixels of its picture.
  virtual const QELBPicturebox& picture() const = 0;
  // The object the cursor works on (1 to kVSKObjectSlots).
  virtual uint32_t selectedObject() const = 0;
  // The selected object's outline, or null.
  virtual const LLKCObjectDeque* contours() const = 0;
};

class VSKCLabelingViewOverlay : public QELBWidget {
public:
  // The source outlives the overlay (it is the view that holds it).
  [[nodiscard]] static Ref<VSKCLabelingViewOverlay> widgetWithSize(OGLTSize size, OGLTPoint position,
                                                                   const VSKPLabelingViewOverlaySource& source);
  bool onInputWithKeypad(const OGLTKeypadEvent& key) override;
  bool asksForHoverRedraws() const override { return true; }
  void onUpdateWithStep(float step) override;
  void onRenderWithStep(float step) override;

private:
  template <typename T, typename... Args>
  friend Ref<T> makeRef(Args&&... args);
  VSKCLabelingViewOverlay(OGLTSize size, OGLTPoint position, const VSKPLabelingViewOverlaySource& source)
      : QELBWidget(size, position), source_(source) {}

  static constexpr size_t kNone = ~size_t{0};
  // Asks the window to draw again the box of the sample's superpixel (nothing for none).
  void redrawSuperpixel(const VSKCImageSample* sample, size_t index);

  const VSKPLabelingViewOverlaySource& source_;
  bool altPressed_ = false;
  // The superpixel under the cursor, by its index in the sample's records (kNone: none).
  const VSKCImageSample* hoveredSample_ = nullptr;
  size_t hovered_ = kNone;
};
