/*
 * Shows one chunk of a CTM tick in a term viewer. The chunk is either the first well-formed winner
 * of each tick statement on its feeds, or a chunk another view picks. A chunk table is made in
 * viewWithSize and handed to VSKFLetGoAside on destruction; before each tick's chunks go into it,
 * old ones are expired. follow_ decides whether ticks are shown at all. It is copied from the
 * timeline's live mode when the viewer enters a window, then set by the uid 0 messages
 * VSKCTimelineView sends.
 */
#include "app/ctm/VSKCGistView.h"

#include <new>

#include "app/ctm/VSKCGistSurface.h"
#include "app/ctm/VSKCTimelineSurface.h"
#include "app/ctm/VSKCTimelineView.h"
#include "app/ctm/VSKFLetGoAside.h"
#include "app/ctm/VSKFTimelineChunks.h"
#include "framework/core/LLKFFormat.h"
#include "framework/substrate/MRKCFrame.h"
#include "framework/substrate/MRKCNumber.h"
#include "framework/substrate/MRKCSquib.h"
#include "framework/substrate/MRKCStatement.h"
#include "ui/widgets/QELBWindow.h"

namespace {

constexpr VSKTTermViewerSetup kSetup = {0, 0.5f, 1.5f, 1.5f, "gist"};

}  // namespace

VSKCGistView::VSKCGistView(OGLTSize size, OGLTPoint position, Ref<JSKCFrame> config)
    : VSKBTermViewer(size, position, "gistviewer", std::move(config), kSetup) {}

Ref<VSKCGistView> VSKCGistView::viewWithSize(OGLTSize size, OGLTPoint position, std::string alias,
                                             std::vector<std::string> feed, Ref<JSKCFrame> config) {
  // An empty feed list makes no view, and a failed build also yields null.
  if (feed.empty()) return nullptr;
  Ref<VSKCGistView> view = makeRef<VSKCGistView>(size, position, std::move(config));
  view->table_ = VSKFGistChunkTableMake();
  return view->build(std::move(alias), std::move(feed), VSKCGistSurface::surface(), nullptr) ? view : nullptr;
}

VSKCGistView::~VSKCGistView() { VSKFLetGoAside(std::move(table_)); }

void VSKCGistView::onAttachedIntoWindow() {
  VSKBTermViewer::onAttachedIntoWindow();
  QELBWindow* owner = window();
  if (auto* timeline = dynamic_cast<VSKCTimelineView*>(owner ? owner->locate("ui.timeline") : nullptr))
    follow_ = timeline->ticks().live();
}

void VSKCGistView::onLeavingWindow() {
  log_.flush();
  VSKBTermViewer::onLeavingWindow();
}

void VSKCGistView::showChunk(MRKCList* chunk) {
  // A chunk that is not well formed clears the display with an empty string and no term, rather
  // than showing part of it.
  if (!VSKFTimelineChunkIfWellFormed(chunk)) {
    show(std::string(), nullptr);
    return;
  }
  show(VSKFGistViewMakeChunkString(chunk), Ref<MRKBTerm>(chunk->fetchAtIndex(kVSKChunkGist)));
}

void VSKCGistView::onSquib(const LLKCMessage& message) {
  if (!follow_) return;
  Ref<MRKCSquib> squib = message.payloadAs<MRKCSquib>();
  MRKCStatement* statement = squib && squib->statements() ? asStatement(squib->statements()->head()) : nullptr;
  MRKCList* terms = statement ? statement->terms() : nullptr;
  // The statement must hold exactly three terms: the tick number, the winners list and a frame of
  // chunks. Anything else is ignored before the table is touched.
  MRKCNumber* tick = terms && terms->count() == 3 ? asNumber(terms->fetchAtIndex(0)) : nullptr;
  if (!tick) return;
  table_.lastTick = tick->uint();
  // Expiry runs with lastTick already set to this tick and before this tick's chunks are inserted.
  VSKFGistViewChunkExpire(&table_);
  size_t malformed = 0;
  if (MRKCFrame* frame = asFrame(terms->fetchAtIndex(2))) {
    // Chunks under both "chunks" and "links" go into the table, and a missing or non-list label is
    // skipped. Each chunk the table calls malformed is counted once for the single report below.
    for (const char* label : {"chunks", "links"}) {
      MRKCList* chunks = asList(frame->fetchForLabel(label));
      if (!chunks) continue;
      for (const Ref<MRKBTerm>& chunk : chunks->terms())
        if (VSKFGistViewChunkInsert(&table_, chunk.get()) == kVSKGistMalformed) ++malformed;
    }
  }
  if (malformed)
    log_.report("ticks with malformed chunks left out",
                LLKFCountText(malformed, "malformed chunk", "malformed chunks") + " left out of tick " +
                    std::to_string(table_.lastTick));
  // A tick whose second term is not a list leaves the display as it was.
  MRKCList* winners = asList(terms->fetchAtIndex(1));
  if (!winners) return;
  // The first winner that can be shown; none clears the display.
  MRKCList* first = nullptr;
  for (const Ref<MRKBTerm>& winner : winners->terms())
    if ((first = VSKFTimelineChunkIfWellFormed(winner.get()))) break;
  showChunk(first);
}

void VSKCGistView::onOtherMessage(const LLKCMessage& message) {
  // Only uid 0 messages carry mode changes and picked chunks; all others are ignored.
  if (message.uid() != 0) return;
  switch (message.tag()) {
    case kVSKGistPaused:
      follow_ = false;
      break;
    case kVSKGistLive:
      follow_ = true;
      // Going live clears the display until the next tick's winner arrives.
      show(std::string(), nullptr);
      break;
    case kVSKGistShowChunk: {
      Ref<MRKCList> chunk = message.payloadAs<MRKCList>();
      if (chunk && VSKFTimelineChunkIfWellFormed(chunk.get())) showChunk(chunk.get());
      else log_.report("picked chunks not shown", "a picked chunk that is not a well-formed chunk was not shown");
      break;
    }
    default:
      break;
  }
}
