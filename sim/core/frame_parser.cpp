/*
 * Turns a byte stream into status requests and frames one byte at a time, keeping its state
 * between calls, so an ESC that ends one feed still pairs with the first byte of the next.
 */
#include "core/frame_parser.h"

namespace tavo_sim {

namespace {

bool isStatusRequest(char c) { return c == kDle || c == kEnq || c == kExtendedStatus; }

}  // namespace

void FrameParser::feed(std::string_view bytes, std::vector<StreamEvent>& events) {
  for (char c : bytes) {
    if (state_ == State::Outside || state_ == State::OutsideAfterEsc) {
      feedOutside(c, events);
    } else {
      feedInside(c, events);
    }
  }
}

void FrameParser::reset() {
  state_ = State::Outside;
  content_.clear();
  overflowed_ = false;
}

void FrameParser::startFrame() {
  state_ = State::Inside;
  content_.clear();
  overflowed_ = false;
}

void FrameParser::feedOutside(char c, std::vector<StreamEvent>& events) {
  if (state_ == State::OutsideAfterEsc && c == 'P') {
    startFrame();
    return;
  }
  if (c == kEsc) {
    state_ = State::OutsideAfterEsc;
    return;
  }
  state_ = State::Outside;
  if (isStatusRequest(c)) events.push_back({StreamEvent::Kind::StatusRequest, c, {}});
}

void FrameParser::feedInside(char c, std::vector<StreamEvent>& events) {
  if (state_ == State::InsideAfterEsc) {
    if (c == '\\') {
      if (!overflowed_) events.push_back({StreamEvent::Kind::Frame, 0, std::move(content_)});
      // A moved-from string has an unspecified value, so content_ must be cleared before the next
      // frame.
      reset();
      return;
    }
    if (c == 'P') {
      startFrame();
      return;
    }
    // An ESC that does not end the frame is content.
    content_ += kEsc;
    state_ = State::Inside;
  }
  // In ESC ESC '\' the first ESC is content and the second ends the frame.
  if (c == kEsc) {
    state_ = State::InsideAfterEsc;
    return;
  }
  if (content_.size() >= kMaxFrameBytes) {
    // The mark outlives the clearing: later bytes collect again, but no event follows unless ESC
    // 'P' restarts the frame.
    overflowed_ = true;
    content_.clear();
  }
  content_ += c;
}

}  // namespace tavo_sim
