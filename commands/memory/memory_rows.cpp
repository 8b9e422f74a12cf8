// The rows of tavo.h's section "Memory, graphics and file transfer":
// graphics, file upload, raw frames, memory read and parameter frames.
#include "commands/command_rows.h"
#include "commands/memory/file_upload.h"
#include "commands/memory/graphics.h"
#include "commands/memory/parameter_frames.h"

namespace tavo {

namespace {

using R = SuccessRule;

const CommandRow kRows[] = {
    {TAVO_CODE_PROC_REQUEST, withoutRecord<sendProcRequest>, R::nonzero},
    {TAVO_CODE_PROC_READ, withRecord<ProcAnswer, readProcAnswer>, R::nonzero},
    {TAVO_CODE_C_PARAMS, withRecord<CParamRecord, sendCParams>, R::nonzero},
    {TAVO_CODE_P_PARAMS, withRecord<PParamRecord, sendPParams>, R::nonzero},
    {TAVO_CODE_P_PARAMS_UPPER, withRecord<PParamRecord, sendUpperPParams>, R::nonzero},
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
    {TAVO_CODE_MEMORY_READ_REQUEST, withRecord<PmiRequest, sendMemoryReadRequest>, R::nonzero},
    {TAVO_CODE_MEMORY_READ_ANSWER, withRecord<PmdAnswer, readMemoryReadAnswer>, R::nonzero},
};

}  // namespace

const CommandRows kMemoryCommandRows = rowsOf(kRows);

}  // namespace tavo
