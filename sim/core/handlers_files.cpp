// File upload: "@A" frames that bring a file in lower-case hexadecimal
// pieces, each of which must continue the file being uploaded.

#include "core/graphics.h"
#include "core/handler_support.h"

namespace tavo_sim {

namespace {

constexpr std::int64_t kFirstPiece = 0;
constexpr std::int64_t kNextPiece = 1;
// Bigger than any file a printer holds; a larger total is refused.
constexpr std::int64_t kLargestFile = 16 * 1024 * 1024;

// FLAG ";" N "@A" TOTAL "/" LENGTH "/" NAME CR DATA CR.
struct FilePiece {
  std::int64_t flag = 0;
  std::int64_t total = 0;
  std::int64_t length = 0;
  std::string name;
  std::string data;
};

std::optional<FilePiece> parseFilePiece(const Frame& frame) {
  const auto flag = frame.intParam(0);
  if (frame.params.size() != 2 || !flag || !frame.intParam(1)) return std::nullopt;
  const std::string& data = frame.data;
  const std::size_t totalEnd = data.find('/');
  const std::size_t lengthEnd =
      totalEnd == Bytes::npos ? Bytes::npos : data.find('/', totalEnd + 1);
  const std::size_t nameEnd =
      lengthEnd == Bytes::npos ? Bytes::npos : data.find(kCr, lengthEnd + 1);
  if (nameEnd == Bytes::npos || data.size() < nameEnd + 2 || data.back() != kCr) {
    return std::nullopt;
  }
  const auto total = parseInteger(std::string_view(data).substr(0, totalEnd));
  const auto length =
      parseInteger(std::string_view(data).substr(totalEnd + 1, lengthEnd - totalEnd - 1));
  if (!total || !length) return std::nullopt;
  return FilePiece{*flag, *total, *length, data.substr(lengthEnd + 1, nameEnd - lengthEnd - 1),
                   data.substr(nameEnd + 1, data.size() - nameEnd - 2)};
}

// The piece's bytes when it continues `upload` and stays within its total.
std::optional<Bytes> continuation(const FileUpload& upload, const FilePiece& piece) {
  if (piece.length != static_cast<std::int64_t>(piece.data.size())) return std::nullopt;
  const auto bytes = decodeHex(piece.data, HexCase::Lower);
  if (!bytes) return std::nullopt;
  if (static_cast<std::int64_t>(upload.bytes.size() + bytes->size()) > upload.total) {
    return std::nullopt;
  }
  return bytes;
}

Outcome filePiece(const Frame& frame, HandlerContext& context) {
  const auto piece = parseFilePiece(frame);
  if (!piece) return Outcome::failed(errors::kParameter);
  // Other flags belong to frames whose meaning this printer does not keep.
  if (piece->flag != kFirstPiece && piece->flag != kNextPiece) return Outcome::executed();
  MemoryStore& memory = context.state.memory;
  if (piece->flag == kFirstPiece) {
    if (piece->total < 0 || piece->total > kLargestFile) {
      return Outcome::failed(errors::kCommandData);
    }
    memory.fileUpload = FileUpload{piece->name, piece->total, Bytes()};
  } else if (!memory.fileUpload || memory.fileUpload->name != piece->name ||
             memory.fileUpload->total != piece->total) {
    memory.fileUpload.reset();  // a piece out of order ends the upload
    return Outcome::failed(errors::kCommandData);
  }
  FileUpload& upload = *memory.fileUpload;
  const auto bytes = continuation(upload, *piece);
  if (!bytes) {
    memory.fileUpload.reset();
    return Outcome::failed(errors::kCommandData);
  }
  upload.bytes += *bytes;
  if (static_cast<std::int64_t>(upload.bytes.size()) == upload.total) {
    memory.files[upload.name] = upload.bytes;
    memory.fileUpload.reset();
  }
  return Outcome::executed();
}

}  // namespace

void addFileHandlers(HandlerTable& table) { table.add("@A", checkedCommand(filePiece)); }

}  // namespace tavo_sim
