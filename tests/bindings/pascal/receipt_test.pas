{ The Pascal unit against the virtual printer, through the real libtavo.so:
  run beside tavo-sim by tests/support/with-sim.sh, which exports
  TAVO_SIM_PORT and TAVO_SIM_CONTROL_PORT. Prints one line per check and
  "N passed, N failed"; exits 1 when a check failed. }
program receipt_test;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}
{$CODEPAGE UTF8}

uses
  SysUtils, Sockets, tavo;

var
  Passed, Failed: Integer;
  PrinterPort, ControlPort: Word;

procedure Check(const What: string; Ok: Boolean);
begin
  if Ok then
  begin
    WriteLn('ok     ', What);
    Inc(Passed);
  end
  else
  begin
    WriteLn('FAILED ', What);
    Inc(Failed);
  end;
end;

procedure Equal(const What: string; Expected, Actual: Int64);
begin
  if Expected = Actual then
    Check(What, True)
  else
    Check(Format('%s: expected %d, got %d', [What, Expected, Actual]), False);
end;

{ One command on the virtual printer's control channel, one answer line. }
function Control(const Command: AnsiString): AnsiString;
var
  S: LongInt;
  Address: TInetSockAddr;
  Line: AnsiString;
  C: AnsiChar;
begin
  Result := '';
  S := fpSocket(AF_INET, SOCK_STREAM, 0);
  FillChar(Address, SizeOf(Address), 0);
  Address.sin_family := AF_INET;
  Address.sin_port := htons(ControlPort);
  Address.sin_addr := StrToNetAddr('127.0.0.1');
  if fpConnect(S, @Address, SizeOf(Address)) <> 0 then
  begin
    CloseSocket(S);
    Exit;
  end;
  Line := Command + #10;
  fpSend(S, @Line[1], Length(Line), 0);
  while (fpRecv(S, @C, 1, 0) = 1) and (C <> #10) do
    Result := Result + C;
  CloseSocket(S);
end;

function ReceiptTotals: Int64;
var
  Answer: AnsiString;
begin
  Answer := Control('totals'); // receipt=N invoice=N
  Result := StrToInt64(Copy(Answer, 9, Pos(' ', Answer) - 9));
end;

procedure Connect;
begin
  Check('reset', Control('reset') = 'ok');
  tavo_init(0);
  Equal('tavo_open_tcpip', 1, tavo_open_tcpip('127.0.0.1', PrinterPort));
end;

function Item(const Name: string; Price: Int64): TReceiptLine;
begin
  FillChar(Result, SizeOf(Result), 0);
  Result.param1 := 1;
  Result.lineForm := 2;
  TavoSetText(Result.name, Name);
  TavoSetText(Result.rateSymbol, 'A');
  TavoSetText(Result.&unit, 'szt');
  Result.quantity := 100000000;
  Result.price := Price;
  Result.value := Price;
end;

function BeginReceipt(Flags: Int32): Int32;
var
  Opening: TReceiptBegin;
begin
  FillChar(Opening, SizeOf(Opening), 0);
  Opening.lineCount := 1;
  TavoSetText(Opening.lines[0], 'Kasa 1');
  Result := tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, @Opening, 0, Flags);
end;

// The typed function of the code: the same call, checked by the compiler.
function Sell(Line: TReceiptLine): Int32;
begin
  Result := TavoReceiptLine(Line, TAVO_ERROR_QUERY);
end;

function Why: TLastReason;
begin
  FillChar(Result, SizeOf(Result), 0);
  tavo_get_last_reason(@Result);
end;

function EndReceipt(Total: Int64): Int32;
var
  Closing: TReceiptEnd;
begin
  FillChar(Closing, SizeOf(Closing), 0);
  Closing.total := Total;
  TavoSetText(Closing.firstLine, 'Dziękujemy');
  Result := tavo_ioctrl(TAVO_CODE_RECEIPT_END, @Closing, 0, TAVO_ERROR_QUERY);
end;

procedure Versions;
var
  Driver: TDriverVersion;
  Printer: TPrinterVersion;
begin
  FillChar(Driver, SizeOf(Driver), 0);
  Equal('tavo_drv_version', 0, tavo_drv_version(@Driver));
  Check('driver name', TavoGetText(Driver.name) = 'TAVOLK DLL');
  Equal('driver version', TAVO_DRIVER_VERSION, Driver.version);
  FillChar(Printer, SizeOf(Printer), 0);
  tavo_prn_version(@Printer);
  Check('printer name', TavoGetText(Printer.name) = 'TAVO SIM');
end;

procedure VerifiedReceipt;
var
  Line: TReceiptLine;
begin
  Control('set-totals 500 0');
  Equal('verified receipt opens', 0, BeginReceipt(TAVO_AMOUNT_CHECK));
  Line := Item('Masło', 749);
  Check('Masło as Windows-1250 bytes', (Line.name[3] = #$B3) and (Line.name[5] = #0));
  Equal('Masło', 0, Sell(Line));
  Equal('Chleb', 0, Sell(Item('Chleb', 350)));
  Equal('verified receipt closes', 0, EndReceipt(749 + 350));
  Equal('the printer booked its amount', 500 + 749 + 350, ReceiptTotals);
  Check('the Polish letter reached the roll', Pos('Masło', Control('paper 20')) > 0);
end;

procedure WrongBooking;
var
  Reason: TLastReason;
begin
  Control('set-totals 1000 0');
  Control('book-offset 1');
  BeginReceipt(TAVO_AMOUNT_CHECK);
  Sell(Item('Chleb', 350));
  Equal('a wrong booking fails the closing', -1, EndReceipt(350));
  Reason := Why;
  Equal('its outcome', TAVO_REASON_DIFFERENT_AMOUNT, Reason.reason);
  Equal('the start totals', 1000, Reason.startTotal);
  Equal('the expected totals', 1350, Reason.expectedTotal);
  Equal('the totals found', 1351, Reason.foundTotal);
end;

{ The state stored before the closing, the line dropped after it, and the
  state given back after a reconnect: verification says booked. }
procedure DroppedClosing;
var
  Closing: TReceiptEnd;
  State: TVerificationState;
begin
  BeginReceipt(TAVO_AMOUNT_CHECK);
  Sell(Item('Chleb', 350));
  FillChar(Closing, SizeOf(Closing), 0);
  Closing.total := 350;
  Equal('the state with its closing', 1,
    TavoSaveVerification(State, TAVO_CODE_RECEIPT_END, @Closing, SizeOf(Closing)));
  Control('drop-after 0');
  Equal('the closing on a dropped line', -1, TavoReceiptEnd(Closing, TAVO_ERROR_QUERY));
  Equal('its outcome', TAVO_REASON_OUTCOME_UNKNOWN, Why.reason);
  tavo_close;
  tavo_init(0);
  Equal('reconnected', 1, tavo_open_tcpip('127.0.0.1', PrinterPort));
  Equal('the stored state taken', 1, tavo_restore_verification(@State));
  TavoVerifyAmounts;
  Equal('booked', TAVO_REASON_BOOKED, Why.reason);
  Equal('booked by the printer', 350, ReceiptTotals);
  State.checksum := State.checksum xor 1;
  Equal('a damaged state refused', 0, tavo_restore_verification(@State));
  Equal('its reason', TAVO_REASON_STATE_REFUSED, Why.reason);
end;

procedure Reasons;
var
  Reason: TLastReason;
begin
  Equal('an unknown code', -1, tavo_ioctrl(9999, nil, 0, 0));
  Reason := Why;
  Equal('its reason', TAVO_REASON_UNKNOWN_CODE, Reason.reason);
  Equal('its code', 9999, Reason.code);
  Check('its text', TavoGetText(Reason.text) = 'tavo_ioctrl 9999: unknown code');
  Equal('a missing record', -1, tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, nil, 0, 0));
  Equal('its reason', TAVO_REASON_NO_RECORD, Why.reason);
  Equal('DLE', 0, TavoDleSend);
  Equal('a call that did what it was asked', TAVO_REASON_NONE, tavo_get_last_reason(nil));
end;

{ TavoIoctrl with a record that is not the code's: ETavoRecord, nothing sent. }
procedure WrongRecords;
var
  Epng: TEpngRecord;
  InvoiceEnd: TInvoiceEnd;
  State: TVerificationState;
  Printed: AnsiString;

  function Refused(Code: Int32; Rec: Pointer; Size: Integer): Boolean;
  begin
    Result := False;
    try
      TavoIoctrl(Code, Rec, Size, 0);
    except
      on ETavoRecord do
        Result := True;
    end;
  end;

begin
  Printed := Control('printed');
  Check('an EpngRecord for code 87', Refused(TAVO_CODE_EDOC_READ, @Epng, SizeOf(Epng)));
  Check('no record for code 87', Refused(TAVO_CODE_EDOC_READ, nil, 0));
  Check('a record for a code that takes none', Refused(TAVO_CODE_DLE_SEND, @Epng, SizeOf(Epng)));
  Check('a record for no code of tavo.h', Refused(9999, @Epng, SizeOf(Epng)));
  Check('an InvoiceEnd for the receipt''s closing', Refused(TAVO_CODE_RECEIPT_END, @InvoiceEnd,
    SizeOf(InvoiceEnd)));
  try
    TavoSaveVerification(State, TAVO_CODE_RECEIPT_END, @InvoiceEnd, SizeOf(InvoiceEnd));
    Check('an InvoiceEnd for the state of the receipt''s closing', False);
  except
    on ETavoRecord do
      Check('an InvoiceEnd for the state of the receipt''s closing', True);
  end;
  Check('nothing was printed', Control('printed') = Printed);
  Equal('the size of code 87''s record', SizeOf(TEDocRecord), TavoRecordSize(TAVO_CODE_EDOC_READ));
  Equal('code 215 takes none', 0, TavoRecordSize(TAVO_CODE_VERIFY_AMOUNTS));
  Equal('no code', -1, TavoRecordSize(9999));
  Equal('DLE through TavoIoctrl', 0, TavoIoctrl(TAVO_CODE_DLE_SEND, nil, 0, 0));
end;

{ Texts from printer answers: the Polish letters at their Mazovia bytes. }
procedure PrinterTexts;
var
  Version: TPrinterVersion;
  Bytes: RawByteString;
begin
  FillChar(Version, SizeOf(Version), 0);
  Bytes := #$9C#$A2'd'#$A6', '#$98'wi'#$91'ta'#$E9;
  Move(Bytes[1], Version.name[0], Length(Bytes));
  Check('a printer text decoded', TavoGetPrinterText(Version.name) =
    UnicodeString('Łódź, Święta') + WideChar($00E9));
end;

function SameBytes(const Text: TTavoText; const Expected: array of Byte): Boolean;
var
  I: Integer;
begin
  Result := Length(Text) = Length(Expected);
  if Result then
    for I := 0 to High(Expected) do
      Result := Result and (Ord(Text[I + 1]) = Expected[I]);
end;

procedure RefusedLine;
var
  Error: TLastError;
  Cancel: TReceiptCancel;
begin
  BeginReceipt(0);
  Equal('an item without a name is refused with the printer''s error', 16, Sell(Item('', 350)));
  FillChar(Error, SizeOf(Error), 0);
  tavo_get_last_error(@Error);
  Equal('last error code', 16, Error.code);
  Check('last error message, byte for byte', SameBytes(TavoGetText(Error.message),
    [$42, $B3, $B9, $64, $20, $20, $6E, $61, $7A, $77, $79, $20, $74, $6F, $77, $61, $72, $75]));
  Check('last error message, decoded',
    UnicodeString(TavoGetText(Error.message)) = UnicodeString('Błąd  nazwy towaru'));
  FillChar(Cancel, SizeOf(Cancel), 0);
  Equal('cancel', 0, tavo_ioctrl(TAVO_CODE_RECEIPT_CANCEL, @Cancel, 0, 0));
end;

procedure TextsThatDoNotFit;
var
  Line: TReceiptLine;
  Raised: Boolean;
begin
  Raised := False;
  try
    TavoSetText(Line.name, StringOfChar('x', 61));
  except
    on ETavoText do
      Raised := True;
  end;
  Check('61 bytes in a 61-byte name refused', Raised);
  Raised := False;
  try
    TavoSetText(Line.name, 'Ж');
  except
    on ETavoText do
      Raised := True;
  end;
  Check('a letter without a Windows-1250 byte refused', Raised);
  TavoSetText(Line.name, StringOfChar('x', 60));
  Equal('60 bytes fit', 60, Length(TavoGetText(Line.name)));
end;

type
  TTest = procedure;

procedure Run(Test: TTest);
begin
  Connect;
  Test;
  tavo_close;
end;

begin
  PrinterPort := StrToInt(GetEnvironmentVariable('TAVO_SIM_PORT'));
  ControlPort := StrToInt(GetEnvironmentVariable('TAVO_SIM_CONTROL_PORT'));
  Run(Versions);
  Run(VerifiedReceipt);
  Run(WrongBooking);
  Run(RefusedLine);
  Run(DroppedClosing);
  Run(Reasons);
  Run(WrongRecords);
  TextsThatDoNotFit;
  PrinterTexts;
  WriteLn(Passed, ' passed, ', Failed, ' failed');
  if Failed > 0 then
    Halt(1);
end.
