{ Must not compile: the typed function of code 87 takes a TEDocRecord, and a
  TEpngRecord (12 bytes, where the reader writes up to 262 KB) is refused by
  the compiler (tests/bindings/must-not-compile.sh looks for its error). }
program wrong_record;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

uses
  tavo;

var
  Rec: TEpngRecord;
begin
  FillChar(Rec, SizeOf(Rec), 0);
  TavoEdocRead(Rec);
end.
