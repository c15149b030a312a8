#pragma once
// Puts the 2D passes of a window into its GL framebuffer: each layer of the 2D context is kept
// in a texture and drawn over the framebuffer with premultiplied alpha. A frame redraws only
// what changed, and often the same pixels again: of the rows it changed, only those that differ
// from what the texture holds are uploaded, and only the rows that differ need drawing again.
// Lives on the window's thread, with its GL context current.
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/gl/OGLC2DContext.h"

class OGLCPassCompositor {
public:
  // Null when the GL objects cannot be made.
  static std::unique_ptr<OGLCPassCompositor> make();
  ~OGLCPassCompositor();
  OGLCPassCompositor(const OGLCPassCompositor&) = delete;
  OGLCPassCompositor& operator=(const OGLCPassCompositor&) = delete;

  // Takes the frame just ended on the context's current layer into the layer's texture.
  // Answers the rows whose pixels differ from what the texture held (every row of a new or
  // resized surface): where the framebuffer must be drawn again.
  OGLTRowSpan take(OGLC2DContext& context, int layer);
  // The layer over the framebuffer's rows (counted from the top, as the layer's), premultiplied;
  // nothing when the layer's last frame drew nothing (a clear layer) or the rows are empty.
  void draw(int layer, OGLTRowSpan rows) const;

private:
  OGLCPassCompositor() = default;
  OGLTRowSpan upload(const OGLC2DContext& context, int layer, OGLTRowSpan rows);

  unsigned program_ = 0;
  unsigned vertexArray_ = 0;
  unsigned textures_[OGLC2DContext::kLayers] = {};
  int widths_[OGLC2DContext::kLayers] = {};
  int heights_[OGLC2DContext::kLayers] = {};
  bool drawn_[OGLC2DContext::kLayers] = {};  // the layer's last frame drew something
  std::vector<uint8_t> shadows_[OGLC2DContext::kLayers];  // what each texture holds
};
