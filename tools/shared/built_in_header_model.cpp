// The header model compiled into the program, for the log explainer, which
// runs where no source tree is.
#include "shared/header_model.h"

namespace tavo_tools {

namespace {

// tools/shared/header_model.json, in pieces of a length every compiler takes.
const char* const kModelPieces[] = {
#include "header_model_text.inc"
};

}  // namespace

const HeaderModel& builtInHeaderModel() {
  static const HeaderModel model = [] {
    std::string text;
    for (const char* piece : kModelPieces) text += piece;
    return parseHeaderModel(text);
  }();
  return model;
}

}  // namespace tavo_tools
