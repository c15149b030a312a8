#pragma once
// The COCO feed's view ("COCO feeder"): buttons to choose the dataset folder, publish the next
// image, publish the same image again and start the folder over, and a check box for random
// order. The work runs in the view's worker (VSKCCocoFeedWorker) from attach to detach; the
// view only posts it messages and shows what it tells: in short in its status bar, and whole,
// with the reason and what to do, wrapped below its buttons (the view grows to hold it). A
// broadcast "next" (kVSKCocoFeedNextImage), which the labelling tool sends, asks for the next
// image; a request that ends without an image is broadcast back (kVSKCocoFeedNoImage).
//
// Window's thread only.
#include "app/vision/VSKCCocoFeedWorker.h"
#include "framework/app/ZRVBView.h"
#include "ui/widgets/QELBGroup.h"
#include "ui/widgets/QELBLabel.h"

// The broadcast that asks the feed for its next image.
inline constexpr LLKTMessageCode kVSKCocoFeedNextImage{0xFFFF, 0xFFFF};
// The feed's broadcast when a request ends without an image (payload: why, as its status says).
inline constexpr LLKTMessageCode kVSKCocoFeedNoImage{0xFFFF, 0xFFFE};

class VSKCCocoFeedView : public ZRVBView {
public:
  // Null when a part cannot be made.
  [[nodiscard]] static Ref<VSKCCocoFeedView> viewWithSize(OGLTSize size, OGLTPoint position, Ref<JSKCFrame> config);
  ~VSKCCocoFeedView() override;

protected:
  void onAttachedIntoWindow() override;
  void onLeavingWindow() override;
  void onToggleMenu() override;
  void onBroadcast(const Ref<LLKBObject>& object) override;
  void onMessaged(const Ref<LLKCMessage>& message) override;

private:
  template <typename T, typename... Args>
  friend Ref<T> makeRef(Args&&... args);
  VSKCCocoFeedView(OGLTSize size, OGLTPoint position, Ref<JSKCFrame> config);

  bool build();
  void openFolderDialog();
  void toWorker(uint32_t tag, Ref<LLKBObject> payload = nullptr);
  // The status bar says the text; the message below the buttons says it with the detail ("" for
  // neither), the view sized to hold it.
  void tell(const std::string& text, const std::string& detail);

  Ref<VSKCCocoFeedWorker> worker_;
  Ref<QELCGroup> buttons_;
  Ref<QELCLabel> message_;
};
