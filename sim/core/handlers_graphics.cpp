// Graphics: "^F" start, data and end frames that bring a raster image in
// hexadecimal pieces, the "^f" answer about a stored graphic, and "^c",
// which prints a stored graphic.

#include "core/charset.h"
#include "core/graphics.h"
#include "core/handler_support.h"

namespace tavo_sim {

namespace {

constexpr std::int64_t kDataFrame = 0;
constexpr std::int64_t kStartFrame = 1;
constexpr std::int64_t kEndFrame = 10;

// TYPE ";^F" N "/" N "/" N "/" N "/" N CR ID "/": the start and end frames
// carry five zeros, a data frame 0, the total length of the hexadecimal
// text, the piece's offset in it, its length and the piece itself.
struct GraphicFrame {
  std::int64_t type = 0;
  std::vector<std::string> numbers;  // the five before CR
  std::int64_t graphicId = 0;
};

std::optional<GraphicFrame> parseGraphicFrame(const Frame& frame) {
  const auto type = frame.intParam(0);
  const std::size_t cr = frame.data.find(kCr);
  // The type stands before a ';' that ends the parameters: "1;^F".
  const bool oneParameter = frame.params.size() == 2 && frame.params[1].empty();
  if (!oneParameter || !type || cr == Bytes::npos) return std::nullopt;
  const std::string_view tail = std::string_view(frame.data).substr(cr + 1);
  if (tail.empty() || tail.back() != '/') return std::nullopt;
  const auto graphicId = parseInteger(tail.substr(0, tail.size() - 1));
  std::vector<std::string> numbers = splitOn(std::string_view(frame.data).substr(0, cr), '/');
  if (!graphicId || numbers.size() != 5) return std::nullopt;
  return GraphicFrame{*type, std::move(numbers), *graphicId};
}

// "1^f" FOUND ";" ID ";" WIDTH ";" HEIGHT ";" CHECKSUM: what the printer
// holds under the identifier (0;ID;0;0; and no checksum when nothing).
void answerGraphic(HandlerContext& context, std::int64_t graphicId) {
  const auto& graphics = context.state.memory.graphics;
  const auto found = graphics.find(graphicId);
  const std::string id = std::to_string(graphicId);
  if (found == graphics.end()) {
    context.answer("1^f0;" + id + ";0;0;");
    return;
  }
  const RasterImage& image = found->second;
  context.answer("1^f1;" + id + ";" + std::to_string(image.width) + ";" +
                 std::to_string(image.height) + ";" + rasterChecksum(image.bytes));
}

// A piece joins the upload only when it starts where the text so far ends
// and stays within the total the first piece gave.
bool pieceFits(const GraphicUpload& upload, const GraphicFrame& graphic) {
  const auto total = parseInteger(graphic.numbers[1]);
  const auto offset = parseInteger(graphic.numbers[2]);
  const auto length = parseInteger(graphic.numbers[3]);
  const std::string& piece = graphic.numbers[4];
  if (!total || !offset || !length || *total <= 0 || piece.empty()) return false;
  if (upload.total && *upload.total != *total) return false;
  if (*offset != static_cast<std::int64_t>(upload.hex.size())) return false;  // a gap or overlap
  if (*length != static_cast<std::int64_t>(piece.size()) || *offset + *length > *total) {
    return false;
  }
  return isHexText(piece, HexCase::Upper);
}

Outcome addPiece(const GraphicFrame& graphic, HandlerContext& context) {
  auto& upload = context.state.memory.graphicUpload;
  if (!upload || upload->graphicId != graphic.graphicId) {
    return Outcome::failed(errors::kForbiddenInThisMode);
  }
  if (upload->refused || !pieceFits(*upload, graphic)) {
    upload->refused = true;
    return Outcome::failed(errors::kBadGraphic);
  }
  upload->total = parseInteger(graphic.numbers[1]);
  upload->hex += graphic.numbers[4];
  return Outcome::executed();
}

// The end frame of an upload stores the graphic when all of it came and
// it is a raster image; without an upload it only asks what is stored.
Outcome endUpload(const GraphicFrame& graphic, HandlerContext& context) {
  MemoryStore& memory = context.state.memory;
  if (!memory.graphicUpload) {
    answerGraphic(context, graphic.graphicId);
    return Outcome::executed();
  }
  const GraphicUpload upload = *memory.graphicUpload;
  memory.graphicUpload.reset();
  const bool complete =
      upload.total && *upload.total == static_cast<std::int64_t>(upload.hex.size());
  if (upload.refused || upload.graphicId != graphic.graphicId || !complete) {
    return Outcome::failed(errors::kBadGraphic);
  }
  const auto bytes = decodeHex(upload.hex, HexCase::Upper);
  const auto image = bytes ? parseRaster(*bytes) : std::nullopt;
  if (!image) return Outcome::failed(errors::kInvalidLogo);
  memory.graphics[graphic.graphicId] = *image;
  answerGraphic(context, graphic.graphicId);
  return Outcome::executed();
}

Outcome graphicFrame(const Frame& frame, HandlerContext& context) {
  const auto graphic = parseGraphicFrame(frame);
  if (!graphic) return Outcome::failed(errors::kParameter);
  switch (graphic->type) {
    case kStartFrame:
      context.state.memory.graphicUpload =
          GraphicUpload{graphic->graphicId, std::nullopt, "", false};
      return Outcome::executed();
    case kDataFrame:
      return addPiece(*graphic, context);
    case kEndFrame:
      return endUpload(*graphic, context);
    default:
      return Outcome::failed(errors::kParameter);
  }
}

// "1^c" ID CR TEXT CR: the stored graphic printed, the text under it.
Outcome printGraphic(const Frame& frame, HandlerContext& context) {
  const std::size_t cr = frame.data.find(kCr);
  const Bytes& data = frame.data;
  if (cr == Bytes::npos || data.back() != kCr) return Outcome::failed(errors::kParameter);
  const auto graphicId = parseInteger(std::string_view(data).substr(0, cr));
  if (!graphicId) return Outcome::failed(errors::kParameter);
  const auto& graphics = context.state.memory.graphics;
  const auto found = graphics.find(*graphicId);
  if (found == graphics.end()) return Outcome::failed(errors::kInvalidLogo);
  printRaster(context.paper, *graphicId, found->second);
  const std::string text = data.substr(cr + 1, data.size() - cr - 2);
  if (!text.empty()) context.paper.printCentered(printerTextToUtf8(text));
  return Outcome::executed();
}

}  // namespace

void addGraphicsHandlers(HandlerTable& table) {
  table.add("^F", checkedCommand(graphicFrame));
  table.add("^c", checkedCommand(printGraphic));
}

}  // namespace tavo_sim
