// Compile-time proof of the calling interface: the size of every record of
// include/tavo.h and the offset of every field. This file is compiled into the
// library on both targets (MinGW-w64 i686 and Linux x86-64); a layout that
// moves breaks the build. It defines nothing.
//
// Records marked "open-ended text" end in a text whose width is fixed by
// tavo.h itself (the field runs to the end of the record); their sizes are
// checked as tavo.h fixes them.

#include <cstddef>

#include "tavo.h"

#define TAVO_CHECK_SIZE(type, size) \
  static_assert(sizeof(type) == (size), "sizeof(" #type ") != " #size)
#define TAVO_CHECK_OFFSET(type, field, off) \
  static_assert(offsetof(type, field) == (off), #type "." #field " is not at " #off)

// SerialSettings
TAVO_CHECK_SIZE(SerialSettings, 48);
TAVO_CHECK_OFFSET(SerialSettings, portName, 0);
TAVO_CHECK_OFFSET(SerialSettings, baudRate, 12);
TAVO_CHECK_OFFSET(SerialSettings, byteSize, 16);
TAVO_CHECK_OFFSET(SerialSettings, stopBits, 20);
TAVO_CHECK_OFFSET(SerialSettings, parity, 24);
TAVO_CHECK_OFFSET(SerialSettings, readTimeoutMs, 28);
TAVO_CHECK_OFFSET(SerialSettings, writeTimeoutMs, 32);
TAVO_CHECK_OFFSET(SerialSettings, flowControl, 36);
TAVO_CHECK_OFFSET(SerialSettings, threaded, 40);
TAVO_CHECK_OFFSET(SerialSettings, answerTimeoutMs, 44);

// TcpSettings
TAVO_CHECK_SIZE(TcpSettings, 136);
TAVO_CHECK_OFFSET(TcpSettings, host, 0);
TAVO_CHECK_OFFSET(TcpSettings, port, 128);
TAVO_CHECK_OFFSET(TcpSettings, answerTimeoutMs, 132);

// DriverVersion
TAVO_CHECK_SIZE(DriverVersion, 204);
TAVO_CHECK_OFFSET(DriverVersion, name, 0);
TAVO_CHECK_OFFSET(DriverVersion, version, 100);
TAVO_CHECK_OFFSET(DriverVersion, versionText, 104);

// PrinterVersion
TAVO_CHECK_SIZE(PrinterVersion, 112);
TAVO_CHECK_OFFSET(PrinterVersion, name, 0);
TAVO_CHECK_OFFSET(PrinterVersion, version, 100);

// DleStatus
TAVO_CHECK_SIZE(DleStatus, 16);
TAVO_CHECK_OFFSET(DleStatus, IsOnline, 0);
TAVO_CHECK_OFFSET(DleStatus, isPaperOut, 4);
TAVO_CHECK_OFFSET(DleStatus, isPrinterErr, 8);
TAVO_CHECK_OFFSET(DleStatus, statusValid, 12);

// EnqStatus
TAVO_CHECK_SIZE(EnqStatus, 16);
TAVO_CHECK_OFFSET(EnqStatus, bit3, 0);
TAVO_CHECK_OFFSET(EnqStatus, lastCommandOK, 4);
TAVO_CHECK_OFFSET(EnqStatus, bit1, 8);
TAVO_CHECK_OFFSET(EnqStatus, bit0, 12);

// ExtendedStatus
TAVO_CHECK_SIZE(ExtendedStatus, 64);
TAVO_CHECK_OFFSET(ExtendedStatus, number1, 0);
TAVO_CHECK_OFFSET(ExtendedStatus, number2, 4);
TAVO_CHECK_OFFSET(ExtendedStatus, number3, 8);
TAVO_CHECK_OFFSET(ExtendedStatus, statusBits, 12);
TAVO_CHECK_OFFSET(ExtendedStatus, byte3Bit7, 44);
TAVO_CHECK_OFFSET(ExtendedStatus, byte2Bit7, 48);
TAVO_CHECK_OFFSET(ExtendedStatus, byte2Bit6, 52);
TAVO_CHECK_OFFSET(ExtendedStatus, byte1Bit7, 56);
TAVO_CHECK_OFFSET(ExtendedStatus, byte1Bit6, 60);

// LastError
TAVO_CHECK_SIZE(LastError, 304);
TAVO_CHECK_OFFSET(LastError, code, 0);
TAVO_CHECK_OFFSET(LastError, reserved1, 4);
TAVO_CHECK_OFFSET(LastError, message, 8);
TAVO_CHECK_OFFSET(LastError, dle, 208);
TAVO_CHECK_OFFSET(LastError, reserved2, 224);
TAVO_CHECK_OFFSET(LastError, enq, 288);

// ErrorCodeAnswer
TAVO_CHECK_SIZE(ErrorCodeAnswer, 4);
TAVO_CHECK_OFFSET(ErrorCodeAnswer, code, 0);

// TotalsAnswer
TAVO_CHECK_SIZE(TotalsAnswer, 112);
TAVO_CHECK_OFFSET(TotalsAnswer, number1, 0);
TAVO_CHECK_OFFSET(TotalsAnswer, number2, 4);
TAVO_CHECK_OFFSET(TotalsAnswer, number3, 8);
TAVO_CHECK_OFFSET(TotalsAnswer, number4, 12);
TAVO_CHECK_OFFSET(TotalsAnswer, number5, 16);
TAVO_CHECK_OFFSET(TotalsAnswer, number6, 20);
TAVO_CHECK_OFFSET(TotalsAnswer, number7, 24);
TAVO_CHECK_OFFSET(TotalsAnswer, number8, 28);
TAVO_CHECK_OFFSET(TotalsAnswer, amounts1, 32);
TAVO_CHECK_OFFSET(TotalsAnswer, number9, 60);
TAVO_CHECK_OFFSET(TotalsAnswer, amounts2, 64);
TAVO_CHECK_OFFSET(TotalsAnswer, uniqueNumber, 96);

// FiscalMemoryInfo
TAVO_CHECK_SIZE(FiscalMemoryInfo, 56);
TAVO_CHECK_OFFSET(FiscalMemoryInfo, text1, 0);
TAVO_CHECK_OFFSET(FiscalMemoryInfo, text2, 6);
TAVO_CHECK_OFFSET(FiscalMemoryInfo, number1, 32);
TAVO_CHECK_OFFSET(FiscalMemoryInfo, number2, 40);
TAVO_CHECK_OFFSET(FiscalMemoryInfo, freeSpace, 44);
TAVO_CHECK_OFFSET(FiscalMemoryInfo, capacity, 48);
TAVO_CHECK_OFFSET(FiscalMemoryInfo, reserved1, 52);

// PortInfo
TAVO_CHECK_SIZE(PortInfo, 104);
TAVO_CHECK_OFFSET(PortInfo, infoCode, 0);
TAVO_CHECK_OFFSET(PortInfo, portName, 4);

// InfoRequest
TAVO_CHECK_SIZE(InfoRequest, 4);
TAVO_CHECK_OFFSET(InfoRequest, infoCode, 0);

// InfoAnswer43
TAVO_CHECK_SIZE(InfoAnswer43, 36);
TAVO_CHECK_OFFSET(InfoAnswer43, number1, 0);
TAVO_CHECK_OFFSET(InfoAnswer43, number2, 4);
TAVO_CHECK_OFFSET(InfoAnswer43, number3, 8);
TAVO_CHECK_OFFSET(InfoAnswer43, number4, 12);
TAVO_CHECK_OFFSET(InfoAnswer43, number5, 16);
TAVO_CHECK_OFFSET(InfoAnswer43, number6, 20);
TAVO_CHECK_OFFSET(InfoAnswer43, number7, 24);
TAVO_CHECK_OFFSET(InfoAnswer43, number8, 28);
TAVO_CHECK_OFFSET(InfoAnswer43, number9, 32);

// InfoAnswer53
TAVO_CHECK_SIZE(InfoAnswer53, 476);
TAVO_CHECK_OFFSET(InfoAnswer53, text1, 0);
TAVO_CHECK_OFFSET(InfoAnswer53, text2, 60);
TAVO_CHECK_OFFSET(InfoAnswer53, text3, 160);
TAVO_CHECK_OFFSET(InfoAnswer53, text4, 260);
TAVO_CHECK_OFFSET(InfoAnswer53, text5, 360);
TAVO_CHECK_OFFSET(InfoAnswer53, number1, 460);
TAVO_CHECK_OFFSET(InfoAnswer53, number2, 464);
TAVO_CHECK_OFFSET(InfoAnswer53, number3, 468);
TAVO_CHECK_OFFSET(InfoAnswer53, number4, 472);

// InfoAnswer54
TAVO_CHECK_SIZE(InfoAnswer54, 172);
TAVO_CHECK_OFFSET(InfoAnswer54, number1, 0);
TAVO_CHECK_OFFSET(InfoAnswer54, number2, 4);
TAVO_CHECK_OFFSET(InfoAnswer54, number3, 8);
TAVO_CHECK_OFFSET(InfoAnswer54, text1, 12);
TAVO_CHECK_OFFSET(InfoAnswer54, text2, 42);
TAVO_CHECK_OFFSET(InfoAnswer54, numbers, 72);
TAVO_CHECK_OFFSET(InfoAnswer54, text3, 112);
TAVO_CHECK_OFFSET(InfoAnswer54, text4, 132);
TAVO_CHECK_OFFSET(InfoAnswer54, text5, 152);

// InfoAnswer55
TAVO_CHECK_SIZE(InfoAnswer55, 80);
TAVO_CHECK_OFFSET(InfoAnswer55, text1, 0);
TAVO_CHECK_OFFSET(InfoAnswer55, text2, 20);
TAVO_CHECK_OFFSET(InfoAnswer55, text3, 40);
TAVO_CHECK_OFFSET(InfoAnswer55, text4, 60);

// InfoAnswer56
TAVO_CHECK_SIZE(InfoAnswer56, 40);
TAVO_CHECK_OFFSET(InfoAnswer56, text1, 0);
TAVO_CHECK_OFFSET(InfoAnswer56, number1, 20);
TAVO_CHECK_OFFSET(InfoAnswer56, number2, 24);
TAVO_CHECK_OFFSET(InfoAnswer56, number3, 28);
TAVO_CHECK_OFFSET(InfoAnswer56, number4, 32);
TAVO_CHECK_OFFSET(InfoAnswer56, number5, 36);

// InfoAnswer57
TAVO_CHECK_SIZE(InfoAnswer57, 4);
TAVO_CHECK_OFFSET(InfoAnswer57, number1, 0);

// InfoAnswer58
TAVO_CHECK_SIZE(InfoAnswer58, 24);
TAVO_CHECK_OFFSET(InfoAnswer58, numbers, 0);

// InfoAnswer60
TAVO_CHECK_SIZE(InfoAnswer60, 204);
TAVO_CHECK_OFFSET(InfoAnswer60, number1, 0);
TAVO_CHECK_OFFSET(InfoAnswer60, number2, 4);
TAVO_CHECK_OFFSET(InfoAnswer60, number3, 8);
TAVO_CHECK_OFFSET(InfoAnswer60, text1, 12);
TAVO_CHECK_OFFSET(InfoAnswer60, text2, 42);
TAVO_CHECK_OFFSET(InfoAnswer60, pad1, 62);
TAVO_CHECK_OFFSET(InfoAnswer60, numbers, 64);
TAVO_CHECK_OFFSET(InfoAnswer60, text3, 104);
TAVO_CHECK_OFFSET(InfoAnswer60, text4, 124);
TAVO_CHECK_OFFSET(InfoAnswer60, text5, 144);
TAVO_CHECK_OFFSET(InfoAnswer60, text6, 164);
TAVO_CHECK_OFFSET(InfoAnswer60, text7, 184);

// InfoAnswer61
TAVO_CHECK_SIZE(InfoAnswer61, 72);
TAVO_CHECK_OFFSET(InfoAnswer61, numbers, 0);
TAVO_CHECK_OFFSET(InfoAnswer61, text1, 40);
TAVO_CHECK_OFFSET(InfoAnswer61, pad1, 70);

// InfoAnswer62
TAVO_CHECK_SIZE(InfoAnswer62, 28);
TAVO_CHECK_OFFSET(InfoAnswer62, numbers, 0);

// InfoAnswer64
TAVO_CHECK_SIZE(InfoAnswer64, 88);
TAVO_CHECK_OFFSET(InfoAnswer64, number1, 0);
TAVO_CHECK_OFFSET(InfoAnswer64, text1, 4);
TAVO_CHECK_OFFSET(InfoAnswer64, text2, 23);
TAVO_CHECK_OFFSET(InfoAnswer64, text3, 37);
TAVO_CHECK_OFFSET(InfoAnswer64, text4, 53);
TAVO_CHECK_OFFSET(InfoAnswer64, pad1, 74);
TAVO_CHECK_OFFSET(InfoAnswer64, number2, 76);
TAVO_CHECK_OFFSET(InfoAnswer64, number3, 80);
TAVO_CHECK_OFFSET(InfoAnswer64, number4, 84);

// ServerAddress
TAVO_CHECK_SIZE(ServerAddress, 304);
TAVO_CHECK_OFFSET(ServerAddress, serverNumber, 0);
TAVO_CHECK_OFFSET(ServerAddress, serverAddress, 4);

// UsbSettings
TAVO_CHECK_SIZE(UsbSettings, 48);
TAVO_CHECK_OFFSET(UsbSettings, param1, 0);
TAVO_CHECK_OFFSET(UsbSettings, text1, 4);
TAVO_CHECK_OFFSET(UsbSettings, text2, 9);
TAVO_CHECK_OFFSET(UsbSettings, text3, 14);
TAVO_CHECK_OFFSET(UsbSettings, text4, 19);
TAVO_CHECK_OFFSET(UsbSettings, number1, 24);
TAVO_CHECK_OFFSET(UsbSettings, number2, 28);
TAVO_CHECK_OFFSET(UsbSettings, text5, 32);
TAVO_CHECK_OFFSET(UsbSettings, text6, 36);
TAVO_CHECK_OFFSET(UsbSettings, text7, 40);
TAVO_CHECK_OFFSET(UsbSettings, text8, 44);

// CAnswer
TAVO_CHECK_SIZE(CAnswer, 24);
TAVO_CHECK_OFFSET(CAnswer, number1, 0);
TAVO_CHECK_OFFSET(CAnswer, number2, 4);
TAVO_CHECK_OFFSET(CAnswer, number3, 8);
TAVO_CHECK_OFFSET(CAnswer, number4, 12);
TAVO_CHECK_OFFSET(CAnswer, number5, 16);
TAVO_CHECK_OFFSET(CAnswer, number6, 20);

// LogQuery (open-ended text)
TAVO_CHECK_SIZE(LogQuery, 352);
TAVO_CHECK_OFFSET(LogQuery, number1, 0);
TAVO_CHECK_OFFSET(LogQuery, reserved1, 4);
TAVO_CHECK_OFFSET(LogQuery, text1, 94);
TAVO_CHECK_OFFSET(LogQuery, pad1, 350);

// ParamRecord
TAVO_CHECK_SIZE(ParamRecord, 4);
TAVO_CHECK_OFFSET(ParamRecord, param1, 0);

// BSettings (open-ended text)
TAVO_CHECK_SIZE(BSettings, 296);
TAVO_CHECK_OFFSET(BSettings, text1, 0);
TAVO_CHECK_OFFSET(BSettings, text2, 3);
TAVO_CHECK_OFFSET(BSettings, text3, 6);
TAVO_CHECK_OFFSET(BSettings, text4, 9);
TAVO_CHECK_OFFSET(BSettings, text5, 12);
TAVO_CHECK_OFFSET(BSettings, text6, 18);
TAVO_CHECK_OFFSET(BSettings, text7, 22);
TAVO_CHECK_OFFSET(BSettings, param1, 36);
TAVO_CHECK_OFFSET(BSettings, text8, 40);

// QeAnswer
TAVO_CHECK_SIZE(QeAnswer, 8);
TAVO_CHECK_OFFSET(QeAnswer, number1, 0);
TAVO_CHECK_OFFSET(QeAnswer, number2, 4);

// GQuery
TAVO_CHECK_SIZE(GQuery, 68);
TAVO_CHECK_OFFSET(GQuery, text1, 0);
TAVO_CHECK_OFFSET(GQuery, text2, 61);
TAVO_CHECK_OFFSET(GQuery, number1, 64);

// DisplayText
TAVO_CHECK_SIZE(DisplayText, 504);
TAVO_CHECK_OFFSET(DisplayText, type, 0);
TAVO_CHECK_OFFSET(DisplayText, text, 4);

// EQuery (open-ended text)
TAVO_CHECK_SIZE(EQuery, 268);
TAVO_CHECK_OFFSET(EQuery, eNumber, 0);
TAVO_CHECK_OFFSET(EQuery, eParams, 4);
TAVO_CHECK_OFFSET(EQuery, eText, 9);
TAVO_CHECK_OFFSET(EQuery, pad1, 265);

// GraphicRecord
TAVO_CHECK_SIZE(GraphicRecord, 272);
TAVO_CHECK_OFFSET(GraphicRecord, graphicId, 0);
TAVO_CHECK_OFFSET(GraphicRecord, path, 4);
TAVO_CHECK_OFFSET(GraphicRecord, answerNumber, 260);
TAVO_CHECK_OFFSET(GraphicRecord, checksumText, 264);
TAVO_CHECK_OFFSET(GraphicRecord, pad1, 269);

// GraphicText (open-ended text)
TAVO_CHECK_SIZE(GraphicText, 260);
TAVO_CHECK_OFFSET(GraphicText, graphicId, 0);
TAVO_CHECK_OFFSET(GraphicText, text, 4);

// FileUploadRecord (open-ended text)
TAVO_CHECK_SIZE(FileUploadRecord, 276);
TAVO_CHECK_OFFSET(FileUploadRecord, uploadFlag, 0);
TAVO_CHECK_OFFSET(FileUploadRecord, fileName, 4);
TAVO_CHECK_OFFSET(FileUploadRecord, path, 17);
TAVO_CHECK_OFFSET(FileUploadRecord, pad1, 273);

// RawFrameRecord
TAVO_CHECK_SIZE(RawFrameRecord, 5124);
TAVO_CHECK_OFFSET(RawFrameRecord, commandText, 0);
TAVO_CHECK_OFFSET(RawFrameRecord, answerText, 1024);
TAVO_CHECK_OFFSET(RawFrameRecord, checksumMode, 5120);

// PmiRequest
TAVO_CHECK_SIZE(PmiRequest, 32);
TAVO_CHECK_OFFSET(PmiRequest, number1, 0);
TAVO_CHECK_OFFSET(PmiRequest, pad1, 4);
TAVO_CHECK_OFFSET(PmiRequest, number2, 8);
TAVO_CHECK_OFFSET(PmiRequest, number3, 16);
TAVO_CHECK_OFFSET(PmiRequest, number4, 20);
TAVO_CHECK_OFFSET(PmiRequest, number5, 24);
TAVO_CHECK_OFFSET(PmiRequest, pad2, 28);

// PmdAnswer (open-ended text)
TAVO_CHECK_SIZE(PmdAnswer, 2072);
TAVO_CHECK_OFFSET(PmdAnswer, number1, 0);
TAVO_CHECK_OFFSET(PmdAnswer, number2, 4);
TAVO_CHECK_OFFSET(PmdAnswer, number3, 8);
TAVO_CHECK_OFFSET(PmdAnswer, number4, 12);
TAVO_CHECK_OFFSET(PmdAnswer, number5, 16);
TAVO_CHECK_OFFSET(PmdAnswer, text1, 24);
TAVO_CHECK_OFFSET(PmdAnswer, text2, 1048);

// ProcAnswer
TAVO_CHECK_SIZE(ProcAnswer, 60);
TAVO_CHECK_OFFSET(ProcAnswer, text1, 0);
TAVO_CHECK_OFFSET(ProcAnswer, text2, 25);
TAVO_CHECK_OFFSET(ProcAnswer, number1, 52);
TAVO_CHECK_OFFSET(ProcAnswer, number2, 56);

// CParamRecord (open-ended text)
TAVO_CHECK_SIZE(CParamRecord, 292);
TAVO_CHECK_OFFSET(CParamRecord, number1, 0);
TAVO_CHECK_OFFSET(CParamRecord, number2, 4);
TAVO_CHECK_OFFSET(CParamRecord, number3, 8);
TAVO_CHECK_OFFSET(CParamRecord, number4, 12);
TAVO_CHECK_OFFSET(CParamRecord, number5, 16);
TAVO_CHECK_OFFSET(CParamRecord, number6, 20);
TAVO_CHECK_OFFSET(CParamRecord, text1, 24);
TAVO_CHECK_OFFSET(CParamRecord, text2, 34);
TAVO_CHECK_OFFSET(CParamRecord, pad1, 290);

// PParamRecord
TAVO_CHECK_SIZE(PParamRecord, 108);
TAVO_CHECK_OFFSET(PParamRecord, valueCount, 0);
TAVO_CHECK_OFFSET(PParamRecord, text1, 4);
TAVO_CHECK_OFFSET(PParamRecord, text2, 14);
TAVO_CHECK_OFFSET(PParamRecord, firstValues, 52);
TAVO_CHECK_OFFSET(PParamRecord, secondValues, 80);

// ReceiptBegin
TAVO_CHECK_SIZE(ReceiptBegin, 624);
TAVO_CHECK_OFFSET(ReceiptBegin, lineCount, 0);
TAVO_CHECK_OFFSET(ReceiptBegin, lines, 4);
TAVO_CHECK_OFFSET(ReceiptBegin, headerOption, 604);
TAVO_CHECK_OFFSET(ReceiptBegin, closingLine, 608);

// ReceiptLine
TAVO_CHECK_SIZE(ReceiptLine, 432);
TAVO_CHECK_OFFSET(ReceiptLine, param1, 0);
TAVO_CHECK_OFFSET(ReceiptLine, param2, 4);
TAVO_CHECK_OFFSET(ReceiptLine, param3, 8);
TAVO_CHECK_OFFSET(ReceiptLine, lineForm, 12);
TAVO_CHECK_OFFSET(ReceiptLine, name, 16);
TAVO_CHECK_OFFSET(ReceiptLine, description, 77);
TAVO_CHECK_OFFSET(ReceiptLine, quantity, 112);
TAVO_CHECK_OFFSET(ReceiptLine, quantityText, 120);
TAVO_CHECK_OFFSET(ReceiptLine, rateSymbol, 131);
TAVO_CHECK_OFFSET(ReceiptLine, unit, 133);
TAVO_CHECK_OFFSET(ReceiptLine, price, 160);
TAVO_CHECK_OFFSET(ReceiptLine, value, 168);
TAVO_CHECK_OFFSET(ReceiptLine, discountAmount, 176);
TAVO_CHECK_OFFSET(ReceiptLine, discountText, 184);
TAVO_CHECK_OFFSET(ReceiptLine, extraText, 225);

// NumberedItemLine
TAVO_CHECK_SIZE(NumberedItemLine, 48);
TAVO_CHECK_OFFSET(NumberedItemLine, param1, 0);
TAVO_CHECK_OFFSET(NumberedItemLine, itemNumber, 4);
TAVO_CHECK_OFFSET(NumberedItemLine, quantity, 8);
TAVO_CHECK_OFFSET(NumberedItemLine, quantityText, 16);
TAVO_CHECK_OFFSET(NumberedItemLine, pad1, 27);
TAVO_CHECK_OFFSET(NumberedItemLine, price, 32);
TAVO_CHECK_OFFSET(NumberedItemLine, value, 40);

// ReceiptEnd
TAVO_CHECK_SIZE(ReceiptEnd, 200);
TAVO_CHECK_OFFSET(ReceiptEnd, param1, 0);
TAVO_CHECK_OFFSET(ReceiptEnd, discountRate, 4);
TAVO_CHECK_OFFSET(ReceiptEnd, lineCount, 8);
TAVO_CHECK_OFFSET(ReceiptEnd, discountKind, 12);
TAVO_CHECK_OFFSET(ReceiptEnd, firstLine, 16);
TAVO_CHECK_OFFSET(ReceiptEnd, lines, 49);
TAVO_CHECK_OFFSET(ReceiptEnd, pad1, 172);
TAVO_CHECK_OFFSET(ReceiptEnd, amount1, 176);
TAVO_CHECK_OFFSET(ReceiptEnd, total, 184);
TAVO_CHECK_OFFSET(ReceiptEnd, amount3, 192);

// ReceiptCancel (open-ended text)
TAVO_CHECK_SIZE(ReceiptCancel, 265);
TAVO_CHECK_OFFSET(ReceiptCancel, text1, 0);
TAVO_CHECK_OFFSET(ReceiptCancel, text2, 9);

// AmountEntry
TAVO_CHECK_SIZE(AmountEntry, 40);
TAVO_CHECK_OFFSET(AmountEntry, amount, 0);
TAVO_CHECK_OFFSET(AmountEntry, entryNumber, 8);
TAVO_CHECK_OFFSET(AmountEntry, pad1, 12);
TAVO_CHECK_OFFSET(AmountEntry, quantity, 16);
TAVO_CHECK_OFFSET(AmountEntry, quantityText, 24);

// NLine
TAVO_CHECK_SIZE(NLine, 40);
TAVO_CHECK_OFFSET(NLine, param1, 0);
TAVO_CHECK_OFFSET(NLine, text, 4);
TAVO_CHECK_OFFSET(NLine, amount, 32);

// LLine
TAVO_CHECK_SIZE(LLine, 56);
TAVO_CHECK_OFFSET(LLine, param1, 0);
TAVO_CHECK_OFFSET(LLine, param2, 4);
TAVO_CHECK_OFFSET(LLine, param3, 8);
TAVO_CHECK_OFFSET(LLine, pad1, 12);
TAVO_CHECK_OFFSET(LLine, amountA, 16);
TAVO_CHECK_OFFSET(LLine, amountB, 24);
TAVO_CHECK_OFFSET(LLine, text, 32);

// YLine
TAVO_CHECK_SIZE(YLine, 96);
TAVO_CHECK_OFFSET(YLine, param1, 0);
TAVO_CHECK_OFFSET(YLine, param2, 4);
TAVO_CHECK_OFFSET(YLine, amountA, 8);
TAVO_CHECK_OFFSET(YLine, amountB, 16);
TAVO_CHECK_OFFSET(YLine, text, 24);

// BLine (open-ended text)
TAVO_CHECK_SIZE(BLine, 272);
TAVO_CHECK_OFFSET(BLine, param1, 0);
TAVO_CHECK_OFFSET(BLine, param2, 4);
TAVO_CHECK_OFFSET(BLine, amount, 8);
TAVO_CHECK_OFFSET(BLine, text, 16);

// ZLine
TAVO_CHECK_SIZE(ZLine, 88);
TAVO_CHECK_OFFSET(ZLine, param1, 0);
TAVO_CHECK_OFFSET(ZLine, text, 4);
TAVO_CHECK_OFFSET(ZLine, code, 65);
TAVO_CHECK_OFFSET(ZLine, amountA, 72);
TAVO_CHECK_OFFSET(ZLine, amountB, 80);

// ELine
TAVO_CHECK_SIZE(ELine, 120);
TAVO_CHECK_OFFSET(ELine, text, 0);
TAVO_CHECK_OFFSET(ELine, mode, 104);
TAVO_CHECK_OFFSET(ELine, number1, 108);
TAVO_CHECK_OFFSET(ELine, number2, 112);
TAVO_CHECK_OFFSET(ELine, number3, 116);

// TransactionEnd
TAVO_CHECK_SIZE(TransactionEnd, 400);
TAVO_CHECK_OFFSET(TransactionEnd, discountKind, 0);
TAVO_CHECK_OFFSET(TransactionEnd, param2, 4);
TAVO_CHECK_OFFSET(TransactionEnd, param3, 8);
TAVO_CHECK_OFFSET(TransactionEnd, param4, 12);
TAVO_CHECK_OFFSET(TransactionEnd, param5, 16);
TAVO_CHECK_OFFSET(TransactionEnd, param6, 20);
TAVO_CHECK_OFFSET(TransactionEnd, param7, 24);
TAVO_CHECK_OFFSET(TransactionEnd, param8, 28);
TAVO_CHECK_OFFSET(TransactionEnd, total, 32);
TAVO_CHECK_OFFSET(TransactionEnd, discountValue, 40);
TAVO_CHECK_OFFSET(TransactionEnd, amount3, 48);
TAVO_CHECK_OFFSET(TransactionEnd, amount4, 56);
TAVO_CHECK_OFFSET(TransactionEnd, amount5, 64);
TAVO_CHECK_OFFSET(TransactionEnd, amount6, 72);
TAVO_CHECK_OFFSET(TransactionEnd, lines, 80);
TAVO_CHECK_OFFSET(TransactionEnd, shortLines, 285);
TAVO_CHECK_OFFSET(TransactionEnd, amount7, 336);
TAVO_CHECK_OFFSET(TransactionEnd, amount8, 344);
TAVO_CHECK_OFFSET(TransactionEnd, amount9, 352);
TAVO_CHECK_OFFSET(TransactionEnd, headLine, 360);

// TransactionEndExt
TAVO_CHECK_SIZE(TransactionEndExt, 3672);
TAVO_CHECK_OFFSET(TransactionEndExt, lineCount, 0);
TAVO_CHECK_OFFSET(TransactionEndExt, listMode, 4);
TAVO_CHECK_OFFSET(TransactionEndExt, param3, 8);
TAVO_CHECK_OFFSET(TransactionEndExt, param4, 12);
TAVO_CHECK_OFFSET(TransactionEndExt, discountKind, 16);
TAVO_CHECK_OFFSET(TransactionEndExt, countA, 20);
TAVO_CHECK_OFFSET(TransactionEndExt, countB, 24);
TAVO_CHECK_OFFSET(TransactionEndExt, param8, 28);
TAVO_CHECK_OFFSET(TransactionEndExt, countC, 32);
TAVO_CHECK_OFFSET(TransactionEndExt, param10, 36);
TAVO_CHECK_OFFSET(TransactionEndExt, param11, 40);
TAVO_CHECK_OFFSET(TransactionEndExt, numbersC, 44);
TAVO_CHECK_OFFSET(TransactionEndExt, text1, 108);
TAVO_CHECK_OFFSET(TransactionEndExt, text2, 117);
TAVO_CHECK_OFFSET(TransactionEndExt, text3, 150);
TAVO_CHECK_OFFSET(TransactionEndExt, lines, 663);
TAVO_CHECK_OFFSET(TransactionEndExt, textsC, 786);
TAVO_CHECK_OFFSET(TransactionEndExt, numbersA, 1186);
TAVO_CHECK_OFFSET(TransactionEndExt, quantitiesA, 1314);
TAVO_CHECK_OFFSET(TransactionEndExt, numbersB, 1826);
TAVO_CHECK_OFFSET(TransactionEndExt, quantitiesB, 1954);
TAVO_CHECK_OFFSET(TransactionEndExt, reserved1, 2466);
TAVO_CHECK_OFFSET(TransactionEndExt, total, 2472);
TAVO_CHECK_OFFSET(TransactionEndExt, amount2, 2480);
TAVO_CHECK_OFFSET(TransactionEndExt, discountValue, 2488);
TAVO_CHECK_OFFSET(TransactionEndExt, amount4, 2496);
TAVO_CHECK_OFFSET(TransactionEndExt, amountsC, 2504);
TAVO_CHECK_OFFSET(TransactionEndExt, amount5, 2632);
TAVO_CHECK_OFFSET(TransactionEndExt, amountsA, 2640);
TAVO_CHECK_OFFSET(TransactionEndExt, amountsB, 2896);
TAVO_CHECK_OFFSET(TransactionEndExt, text3Alt, 3152);
TAVO_CHECK_OFFSET(TransactionEndExt, reserved2, 3665);

// WRecord
TAVO_CHECK_SIZE(WRecord, 892);
TAVO_CHECK_OFFSET(WRecord, param1, 0);
TAVO_CHECK_OFFSET(WRecord, w0Param3, 4);
TAVO_CHECK_OFFSET(WRecord, w1Param2, 8);
TAVO_CHECK_OFFSET(WRecord, w0Param4, 12);
TAVO_CHECK_OFFSET(WRecord, w1Params, 16);
TAVO_CHECK_OFFSET(WRecord, w1Lines, 36);
TAVO_CHECK_OFFSET(WRecord, w2Param3, 556);
TAVO_CHECK_OFFSET(WRecord, w2LineCount, 560);
TAVO_CHECK_OFFSET(WRecord, w2Lines, 564);
TAVO_CHECK_OFFSET(WRecord, w2FirstLine, 759);
TAVO_CHECK_OFFSET(WRecord, w0Text, 776);
TAVO_CHECK_OFFSET(WRecord, w0Param5, 876);
TAVO_CHECK_OFFSET(WRecord, w0Param6, 880);
TAVO_CHECK_OFFSET(WRecord, w2Option, 884);
TAVO_CHECK_OFFSET(WRecord, w2Trailer, 888);

// ZRecord
TAVO_CHECK_SIZE(ZRecord, 4);
TAVO_CHECK_OFFSET(ZRecord, zValue, 0);

// WholeReceipt
TAVO_CHECK_SIZE(WholeReceipt, 278296);
TAVO_CHECK_OFFSET(WholeReceipt, closingKind, 0);
TAVO_CHECK_OFFSET(WholeReceipt, entryCountA, 4);
TAVO_CHECK_OFFSET(WholeReceipt, entryCountB, 8);
TAVO_CHECK_OFFSET(WholeReceipt, lineCount, 12);
TAVO_CHECK_OFFSET(WholeReceipt, wRecordCount, 16);
TAVO_CHECK_OFFSET(WholeReceipt, yLineAfter, 20);
TAVO_CHECK_OFFSET(WholeReceipt, header, 24);
TAVO_CHECK_OFFSET(WholeReceipt, lines, 648);
TAVO_CHECK_OFFSET(WholeReceipt, receiptEnd, 87048);
TAVO_CHECK_OFFSET(WholeReceipt, transactionEnd, 87248);
TAVO_CHECK_OFFSET(WholeReceipt, transactionEndExt, 87648);
TAVO_CHECK_OFFSET(WholeReceipt, wRecords, 91320);
TAVO_CHECK_OFFSET(WholeReceipt, zRecord, 269720);
TAVO_CHECK_OFFSET(WholeReceipt, reserved1, 269724);
TAVO_CHECK_OFFSET(WholeReceipt, entriesA, 269728);
TAVO_CHECK_OFFSET(WholeReceipt, entriesB, 273728);
TAVO_CHECK_OFFSET(WholeReceipt, nLines, 277728);
TAVO_CHECK_OFFSET(WholeReceipt, lLines, 277808);
TAVO_CHECK_OFFSET(WholeReceipt, yLine, 278200);

// InvoiceBegin
TAVO_CHECK_SIZE(InvoiceBegin, 744);
TAVO_CHECK_OFFSET(InvoiceBegin, lineCount, 0);
TAVO_CHECK_OFFSET(InvoiceBegin, param4, 4);
TAVO_CHECK_OFFSET(InvoiceBegin, param7, 8);
TAVO_CHECK_OFFSET(InvoiceBegin, firstNumber, 12);
TAVO_CHECK_OFFSET(InvoiceBegin, param5, 16);
TAVO_CHECK_OFFSET(InvoiceBegin, param10, 20);
TAVO_CHECK_OFFSET(InvoiceBegin, param11, 24);
TAVO_CHECK_OFFSET(InvoiceBegin, lines, 28);
TAVO_CHECK_OFFSET(InvoiceBegin, text1, 516);
TAVO_CHECK_OFFSET(InvoiceBegin, text2, 531);
TAVO_CHECK_OFFSET(InvoiceBegin, text3, 549);
TAVO_CHECK_OFFSET(InvoiceBegin, text4, 570);
TAVO_CHECK_OFFSET(InvoiceBegin, text5, 598);
TAVO_CHECK_OFFSET(InvoiceBegin, text6, 626);
TAVO_CHECK_OFFSET(InvoiceBegin, text7, 657);
TAVO_CHECK_OFFSET(InvoiceBegin, firstText, 685);

// InvoiceEnd
TAVO_CHECK_SIZE(InvoiceEnd, 360);
TAVO_CHECK_OFFSET(InvoiceEnd, param1, 0);
TAVO_CHECK_OFFSET(InvoiceEnd, param2, 4);
TAVO_CHECK_OFFSET(InvoiceEnd, lineCount, 8);
TAVO_CHECK_OFFSET(InvoiceEnd, param7, 12);
TAVO_CHECK_OFFSET(InvoiceEnd, param8, 16);
TAVO_CHECK_OFFSET(InvoiceEnd, discountKind, 20);
TAVO_CHECK_OFFSET(InvoiceEnd, param9, 24);
TAVO_CHECK_OFFSET(InvoiceEnd, firstLine, 28);
TAVO_CHECK_OFFSET(InvoiceEnd, lines, 37);
TAVO_CHECK_OFFSET(InvoiceEnd, text1, 220);
TAVO_CHECK_OFFSET(InvoiceEnd, text2, 250);
TAVO_CHECK_OFFSET(InvoiceEnd, text3, 291);
TAVO_CHECK_OFFSET(InvoiceEnd, amount1, 336);
TAVO_CHECK_OFFSET(InvoiceEnd, total, 344);
TAVO_CHECK_OFFSET(InvoiceEnd, discountValue, 352);
TAVO_CHECK_OFFSET(InvoiceEnd, pad1, 356);

// InvoiceDetails
TAVO_CHECK_SIZE(InvoiceDetails, 976);
TAVO_CHECK_OFFSET(InvoiceDetails, param1, 0);
TAVO_CHECK_OFFSET(InvoiceDetails, param2, 4);
TAVO_CHECK_OFFSET(InvoiceDetails, param3, 8);
TAVO_CHECK_OFFSET(InvoiceDetails, param4, 12);
TAVO_CHECK_OFFSET(InvoiceDetails, code1, 16);
TAVO_CHECK_OFFSET(InvoiceDetails, code2, 19);
TAVO_CHECK_OFFSET(InvoiceDetails, code3, 22);
TAVO_CHECK_OFFSET(InvoiceDetails, pad1, 25);
TAVO_CHECK_OFFSET(InvoiceDetails, param8, 28);
TAVO_CHECK_OFFSET(InvoiceDetails, param9, 32);
TAVO_CHECK_OFFSET(InvoiceDetails, param10, 36);
TAVO_CHECK_OFFSET(InvoiceDetails, param11, 40);
TAVO_CHECK_OFFSET(InvoiceDetails, param12, 44);
TAVO_CHECK_OFFSET(InvoiceDetails, line1, 48);
TAVO_CHECK_OFFSET(InvoiceDetails, line2, 65);
TAVO_CHECK_OFFSET(InvoiceDetails, line3, 86);
TAVO_CHECK_OFFSET(InvoiceDetails, line4, 113);
TAVO_CHECK_OFFSET(InvoiceDetails, line5, 140);
TAVO_CHECK_OFFSET(InvoiceDetails, line6, 170);
TAVO_CHECK_OFFSET(InvoiceDetails, line7, 201);
TAVO_CHECK_OFFSET(InvoiceDetails, line8, 714);

// WholeInvoice
TAVO_CHECK_SIZE(WholeInvoice, 88688);
TAVO_CHECK_OFFSET(WholeInvoice, closingKind, 0);
TAVO_CHECK_OFFSET(WholeInvoice, lineCount, 4);
TAVO_CHECK_OFFSET(WholeInvoice, header, 8);
TAVO_CHECK_OFFSET(WholeInvoice, lines, 752);
TAVO_CHECK_OFFSET(WholeInvoice, invoiceEnd, 87152);
TAVO_CHECK_OFFSET(WholeInvoice, receiptEnd, 87512);
TAVO_CHECK_OFFSET(WholeInvoice, details, 87712);

// DailyReportRequest (open-ended text)
TAVO_CHECK_SIZE(DailyReportRequest, 274);
TAVO_CHECK_OFFSET(DailyReportRequest, year, 0);
TAVO_CHECK_OFFSET(DailyReportRequest, month, 3);
TAVO_CHECK_OFFSET(DailyReportRequest, day, 6);
TAVO_CHECK_OFFSET(DailyReportRequest, text1, 9);
TAVO_CHECK_OFFSET(DailyReportRequest, text2, 18);

// PeriodicReportRequest (open-ended text)
TAVO_CHECK_SIZE(PeriodicReportRequest, 336);
TAVO_CHECK_OFFSET(PeriodicReportRequest, fromYear, 0);
TAVO_CHECK_OFFSET(PeriodicReportRequest, fromMonth, 3);
TAVO_CHECK_OFFSET(PeriodicReportRequest, fromDay, 6);
TAVO_CHECK_OFFSET(PeriodicReportRequest, toYear, 9);
TAVO_CHECK_OFFSET(PeriodicReportRequest, toMonth, 12);
TAVO_CHECK_OFFSET(PeriodicReportRequest, toDay, 15);
TAVO_CHECK_OFFSET(PeriodicReportRequest, reserved1, 18);
TAVO_CHECK_OFFSET(PeriodicReportRequest, reportKind, 20);
TAVO_CHECK_OFFSET(PeriodicReportRequest, text1, 24);
TAVO_CHECK_OFFSET(PeriodicReportRequest, text2, 57);
TAVO_CHECK_OFFSET(PeriodicReportRequest, fromNumber, 66);
TAVO_CHECK_OFFSET(PeriodicReportRequest, toNumber, 77);
TAVO_CHECK_OFFSET(PeriodicReportRequest, pad1, 333);

// KReportRequest
TAVO_CHECK_SIZE(KReportRequest, 56);
TAVO_CHECK_OFFSET(KReportRequest, reportKind, 0);
TAVO_CHECK_OFFSET(KReportRequest, text1, 4);
TAVO_CHECK_OFFSET(KReportRequest, text2, 13);
TAVO_CHECK_OFFSET(KReportRequest, text3, 46);
TAVO_CHECK_OFFSET(KReportRequest, pad1, 55);

// FReportRequest (open-ended text)
TAVO_CHECK_SIZE(FReportRequest, 816);
TAVO_CHECK_OFFSET(FReportRequest, reportKind, 0);
TAVO_CHECK_OFFSET(FReportRequest, text1, 4);
TAVO_CHECK_OFFSET(FReportRequest, text2, 13);
TAVO_CHECK_OFFSET(FReportRequest, text3, 46);
TAVO_CHECK_OFFSET(FReportRequest, lineTexts, 55);
TAVO_CHECK_OFFSET(FReportRequest, lineText17, 327);
TAVO_CHECK_OFFSET(FReportRequest, lineText18, 343);
TAVO_CHECK_OFFSET(FReportRequest, amounts, 360);
TAVO_CHECK_OFFSET(FReportRequest, text4, 544);
TAVO_CHECK_OFFSET(FReportRequest, text5, 550);
TAVO_CHECK_OFFSET(FReportRequest, text6, 556);
TAVO_CHECK_OFFSET(FReportRequest, pad1, 812);

// MReportRequest (open-ended text)
TAVO_CHECK_SIZE(MReportRequest, 3024);
TAVO_CHECK_OFFSET(MReportRequest, aCount, 0);
TAVO_CHECK_OFFSET(MReportRequest, bCount, 4);
TAVO_CHECK_OFFSET(MReportRequest, cCount, 8);
TAVO_CHECK_OFFSET(MReportRequest, reserved1, 12);
TAVO_CHECK_OFFSET(MReportRequest, cNumbers, 16);
TAVO_CHECK_OFFSET(MReportRequest, text1, 80);
TAVO_CHECK_OFFSET(MReportRequest, text2, 89);
TAVO_CHECK_OFFSET(MReportRequest, text3, 98);
TAVO_CHECK_OFFSET(MReportRequest, text4, 131);
TAVO_CHECK_OFFSET(MReportRequest, text5, 147);
TAVO_CHECK_OFFSET(MReportRequest, cTexts, 163);
TAVO_CHECK_OFFSET(MReportRequest, aTexts, 435);
TAVO_CHECK_OFFSET(MReportRequest, bTexts, 1235);
TAVO_CHECK_OFFSET(MReportRequest, reserved2, 2035);
TAVO_CHECK_OFFSET(MReportRequest, amounts, 2040);
TAVO_CHECK_OFFSET(MReportRequest, cAmounts, 2080);
TAVO_CHECK_OFFSET(MReportRequest, amount6, 2208);
TAVO_CHECK_OFFSET(MReportRequest, aAmounts1, 2216);
TAVO_CHECK_OFFSET(MReportRequest, amount7, 2472);
TAVO_CHECK_OFFSET(MReportRequest, aAmounts2, 2480);
TAVO_CHECK_OFFSET(MReportRequest, amount8, 2736);
TAVO_CHECK_OFFSET(MReportRequest, text6, 2744);
TAVO_CHECK_OFFSET(MReportRequest, text7, 2754);
TAVO_CHECK_OFFSET(MReportRequest, text8, 2764);
TAVO_CHECK_OFFSET(MReportRequest, pad1, 3020);

// CashMoveRequest (open-ended text)
TAVO_CHECK_SIZE(CashMoveRequest, 288);
TAVO_CHECK_OFFSET(CashMoveRequest, param1, 0);
TAVO_CHECK_OFFSET(CashMoveRequest, reserved1, 4);
TAVO_CHECK_OFFSET(CashMoveRequest, amount, 8);
TAVO_CHECK_OFFSET(CashMoveRequest, text1, 16);
TAVO_CHECK_OFFSET(CashMoveRequest, text2, 26);
TAVO_CHECK_OFFSET(CashMoveRequest, pad1, 282);

// TReportRequest (open-ended text)
TAVO_CHECK_SIZE(TReportRequest, 265);
TAVO_CHECK_OFFSET(TReportRequest, text1, 0);
TAVO_CHECK_OFFSET(TReportRequest, text2, 9);

// PrRequest (open-ended text)
TAVO_CHECK_SIZE(PrRequest, 284);
TAVO_CHECK_OFFSET(PrRequest, number1, 0);
TAVO_CHECK_OFFSET(PrRequest, number2, 4);
TAVO_CHECK_OFFSET(PrRequest, text1, 8);
TAVO_CHECK_OFFSET(PrRequest, text2, 28);

// PmrRequest (open-ended text)
TAVO_CHECK_SIZE(PmrRequest, 288);
TAVO_CHECK_OFFSET(PmrRequest, reserved1, 0);
TAVO_CHECK_OFFSET(PmrRequest, number1, 4);
TAVO_CHECK_OFFSET(PmrRequest, number2, 8);
TAVO_CHECK_OFFSET(PmrRequest, text1, 12);
TAVO_CHECK_OFFSET(PmrRequest, text2, 32);

// PFrameRequest (open-ended text)
TAVO_CHECK_SIZE(PFrameRequest, 296);
TAVO_CHECK_OFFSET(PFrameRequest, param1, 0);
TAVO_CHECK_OFFSET(PFrameRequest, text1, 4);
TAVO_CHECK_OFFSET(PFrameRequest, text2, 37);
TAVO_CHECK_OFFSET(PFrameRequest, pad1, 293);

// PAnswer
TAVO_CHECK_SIZE(PAnswer, 48);
TAVO_CHECK_OFFSET(PAnswer, text1, 0);
TAVO_CHECK_OFFSET(PAnswer, text2, 33);
TAVO_CHECK_OFFSET(PAnswer, number, 44);

// ORangeRequest (open-ended text)
TAVO_CHECK_SIZE(ORangeRequest, 296);
TAVO_CHECK_OFFSET(ORangeRequest, selector, 0);
TAVO_CHECK_OFFSET(ORangeRequest, reserved1, 4);
TAVO_CHECK_OFFSET(ORangeRequest, fromNumber, 8);
TAVO_CHECK_OFFSET(ORangeRequest, toNumber, 16);
TAVO_CHECK_OFFSET(ORangeRequest, option, 24);
TAVO_CHECK_OFFSET(ORangeRequest, fromText, 27);
TAVO_CHECK_OFFSET(ORangeRequest, toText, 38);
TAVO_CHECK_OFFSET(ORangeRequest, pad1, 294);

// EParamRecord
TAVO_CHECK_SIZE(EParamRecord, 328);
TAVO_CHECK_OFFSET(EParamRecord, paramSet, 0);
TAVO_CHECK_OFFSET(EParamRecord, text1, 4);
TAVO_CHECK_OFFSET(EParamRecord, reserved1, 205);
TAVO_CHECK_OFFSET(EParamRecord, value1, 208);
TAVO_CHECK_OFFSET(EParamRecord, value2, 212);
TAVO_CHECK_OFFSET(EParamRecord, value3, 216);
TAVO_CHECK_OFFSET(EParamRecord, text2, 220);
TAVO_CHECK_OFFSET(EParamRecord, reserved2, 285);
TAVO_CHECK_OFFSET(EParamRecord, setValues, 288);

// ZTextRequest (open-ended text)
TAVO_CHECK_SIZE(ZTextRequest, 256);
TAVO_CHECK_OFFSET(ZTextRequest, text, 0);

// CertRequest (open-ended text)
TAVO_CHECK_SIZE(CertRequest, 4108);
TAVO_CHECK_OFFSET(CertRequest, number1, 0);
TAVO_CHECK_OFFSET(CertRequest, number2, 4);
TAVO_CHECK_OFFSET(CertRequest, number3, 8);
TAVO_CHECK_OFFSET(CertRequest, text, 12);

// EmfRecord
TAVO_CHECK_SIZE(EmfRecord, 220);
TAVO_CHECK_OFFSET(EmfRecord, flag1, 0);
TAVO_CHECK_OFFSET(EmfRecord, flag2, 4);
TAVO_CHECK_OFFSET(EmfRecord, text, 8);
TAVO_CHECK_OFFSET(EmfRecord, reserved1, 209);
TAVO_CHECK_OFFSET(EmfRecord, value1, 212);
TAVO_CHECK_OFFSET(EmfRecord, value2, 216);

// EpngRecord
TAVO_CHECK_SIZE(EpngRecord, 12);
TAVO_CHECK_OFFSET(EpngRecord, value1, 0);
TAVO_CHECK_OFFSET(EpngRecord, value2, 4);
TAVO_CHECK_OFFSET(EpngRecord, value3, 8);

// OReadoutRequest
TAVO_CHECK_SIZE(OReadoutRequest, 44);
TAVO_CHECK_OFFSET(OReadoutRequest, fromText, 0);
TAVO_CHECK_OFFSET(OReadoutRequest, toText, 18);
TAVO_CHECK_OFFSET(OReadoutRequest, fromNumber, 36);
TAVO_CHECK_OFFSET(OReadoutRequest, toNumber, 40);

// OReadoutAnswer (open-ended text)
TAVO_CHECK_SIZE(OReadoutAnswer, 272);
TAVO_CHECK_OFFSET(OReadoutAnswer, number64, 0);
TAVO_CHECK_OFFSET(OReadoutAnswer, number1, 8);
TAVO_CHECK_OFFSET(OReadoutAnswer, number2, 12);
TAVO_CHECK_OFFSET(OReadoutAnswer, text, 16);

// EDocRecord
TAVO_CHECK_SIZE(EDocRecord, 262176);
TAVO_CHECK_OFFSET(EDocRecord, number1, 0);
TAVO_CHECK_OFFSET(EDocRecord, number2, 4);
TAVO_CHECK_OFFSET(EDocRecord, number3, 8);
TAVO_CHECK_OFFSET(EDocRecord, number4, 12);
TAVO_CHECK_OFFSET(EDocRecord, status, 16);
TAVO_CHECK_OFFSET(EDocRecord, value1, 20);
TAVO_CHECK_OFFSET(EDocRecord, value2, 24);
TAVO_CHECK_OFFSET(EDocRecord, value3, 28);
TAVO_CHECK_OFFSET(EDocRecord, data, 32);

// EdbRecord
TAVO_CHECK_SIZE(EdbRecord, 24);
TAVO_CHECK_OFFSET(EdbRecord, queryKind, 0);
TAVO_CHECK_OFFSET(EdbRecord, number1, 4);
TAVO_CHECK_OFFSET(EdbRecord, number2, 8);
TAVO_CHECK_OFFSET(EdbRecord, number3, 12);
TAVO_CHECK_OFFSET(EdbRecord, number4, 16);
TAVO_CHECK_OFFSET(EdbRecord, resultCode, 20);
