// Graphics, file upload and raw frames.
#include "api/command_table.h"
#include "commands/memory/file_upload.h"
#include "commands/memory/graphics.h"

namespace tavo {

namespace {

using R = SuccessRule;

// The rule in each row has to fit what its handler returns: uploadGraphic succeeds with 0, while
// sendGraphicStart and sendGraphicEnd on either side of it succeed with a nonzero result. A new
// row that copies its neighbour's rule can turn success into failure.
const CommandRow kRows[] = {
    {TAVO_CODE_RAW_FRAME_SEND, withRecord<RawFrameRecord, sendRawFrame>, R::nonzero},
    {TAVO_CODE_RAW_FRAME_READ, withRecord<RawFrameRecord, readRawAnswer>, R::nonzero},
    {TAVO_CODE_GRAPHIC_START, withRecord<GraphicRecord, sendGraphicStart>, R::nonzero},
    {TAVO_CODE_GRAPHIC_UPLOAD, withRecord<GraphicRecord, uploadGraphic>, R::zero},
    {TAVO_CODE_GRAPHIC_END, withRecord<GraphicRecord, sendGraphicEnd>, R::nonzero},
    {TAVO_CODE_GRAPHIC_ANSWER_READ, withRecord<GraphicRecord, readGraphicAnswer>, R::zero},
    {TAVO_CODE_GRAPHIC_FILE_CHECKSUM, withRecord<GraphicRecord, computeGraphicFileChecksum>,
     R::zero},
    {TAVO_CODE_GRAPHIC_TEXT, withRecord<GraphicText, sendGraphicText>, R::positive},
    {TAVO_CODE_FILE_UPLOAD, withRecord<FileUploadRecord, uploadFile>, R::value},
    {TAVO_CODE_FILE_UPLOAD_FRAME, withRecord<FileUploadRecord, sendFileUploadFrame>, R::positive},
};

}  // namespace

// kRows is local to this file, so the dispatcher's side can reach these rows only through this
// name.
const CommandRows kMemoryCommandRows = rowsOf(kRows);

}  // namespace tavo
