#pragma once
// A demonstration processor that holds a short conversation with the user through the "ux"
// label of the workbench's conversation view: it greets and asks the user's name, offers a
// choice of colours, asks for a rating of its answer, thanks for it, and from then on answers
// whatever the user types (text or terms). It talks only when the workbench has said that a
// user interface is present (the constant "vesko.ux").
//
// Each of its questions waits for the user's answer in a view. A question is on show from the
// view's acknowledgement until that view leaves the substrate (the user closed it): the talk of
// a closed view is gone with it. While its question is not on show the talker asks it again
// every other pulse (an asking has a whole pulse to be acknowledged), saying so when a closed
// view took the earlier talk, so that a view opened later shows what the talker waits for. A
// typed line while it waits for a choice or a rating gets a reminder, as does the rating of
// anything but the answer it asked to be rated.
//
// Its hooks run one at a time on the substrate's threads; it keeps its state to itself.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "framework/substrate/MRKBProcessor.h"
#include "framework/substrate/MRKCFunc.h"

class DEMCTalker : public MRKBProcessor {
public:
  DEMCTalker(std::string guid, std::string label, std::string alias, Ref<MRKCFrame> properties)
      : MRKBProcessor(std::move(guid), std::move(label), std::move(alias), std::move(properties)) {}

  void onAttached() override;
  void onPulsated() override;
  void onReceivedSquib(MRKCSquib* squib, const std::string& source) override;
  void onReceivedReply(MRKCReply* reply, const std::string& source) override;

private:
  enum class Stage { kAskedName, kOfferedColours, kAskedRating, kChatting };
  // The question waiting for the user: "pick" asks pick(text, choices); any other command asks
  // command(options, text).
  struct Question {
    std::string command;
    Ref<MRKCFrame> options;
    std::string text;
    Ref<MRKCList> choices;
  };

  // Sends ux(command(terms...), uid) as a query; the uid (new for each query) is answered. The
  // uid's value.
  std::string ask(std::string_view command, std::initializer_list<MRKBTerm*> terms);
  void say(const std::string& text);
  // Makes the question the one waiting for the user, and asks it.
  void pose(Stage stage, Question question);
  void askQuestion();
  void onUserSaid(MRKCFunc* func);

  Stage stage_ = Stage::kAskedName;
  Question question_;
  uint32_t asked_ = 0;
  std::string questionUid_;  // the uid of the question's latest asking
  std::string ratedUid_;     // the reference of the answer it asked the user to rate
  std::string shownBy_;      // the guid of the view that acknowledged it; empty while none did
  bool lost_ = false;        // a view that showed the question was closed before it was answered
  bool awaiting_ = false;    // the latest asking was sent after the last pulse
};
