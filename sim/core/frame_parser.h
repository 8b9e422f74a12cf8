#pragma once
// Cuts the byte stream from the library into status requests and frames.
//
// Outside a frame the single bytes DLE, ENQ and 0x1A are status requests and
// every other byte is noise; ESC 'P' starts a frame and ESC '\' ends it.
// ESC 'P' inside a frame starts it again: the library purges and resends, so
// a half frame followed by a whole one must yield the whole one.

#include <cstddef>
#include <vector>

#include "core/bytes.h"

namespace tavo_sim {

struct StreamEvent {
  enum class Kind { StatusRequest, Frame };
  Kind kind;
  char statusByte = 0;  // for StatusRequest
  Bytes content;        // for Frame: the bytes between ESC 'P' and ESC '\'
};

class FrameParser {
 public:
  // A frame longer than this is dropped whole: no command comes near it.
  static constexpr std::size_t kMaxFrameBytes = 1 << 20;

  // Appends to events what the bytes complete; partial frames are kept for
  // the next call.
  void feed(std::string_view bytes, std::vector<StreamEvent>& events);

  // Forgets a partial frame (the connection closed).
  void reset();

 private:
  enum class State { Outside, OutsideAfterEsc, Inside, InsideAfterEsc };

  void feedOutside(char c, std::vector<StreamEvent>& events);
  void feedInside(char c, std::vector<StreamEvent>& events);
  void startFrame();

  State state_ = State::Outside;
  Bytes content_;
  bool overflowed_ = false;
};

}  // namespace tavo_sim
