program dynload;
{ Loads a DLL at run time and calls its functions through procedure types, the way a binding calls
  a DLL it is not linked against. MulDiv takes arguments, so a calling convention that differs from
  the DLL's (stdcall in 32-bit Windows) shows as wrong results or a broken stack. Exit code 0 when
  every check holds. }
{$mode delphi}
uses Windows, SysUtils;

type
  TGetTickCount = function: DWORD; stdcall;
  TMulDiv = function(Number, Numerator, Denominator: Integer): Integer; stdcall;

  TMulDivCase = record
    Number, Numerator, Denominator, Expected: Integer;
  end;

const
  { MulDiv rounds Number * Numerator / Denominator to the nearest integer; -1 for a zero divisor. }
  MulDivCases: array[0..3] of TMulDivCase = (
    (Number: 7; Numerator: 6; Denominator: 3; Expected: 14),
    (Number: 10; Numerator: 2; Denominator: 3; Expected: 7),
    (Number: 100000; Numerator: 100000; Denominator: 1000000; Expected: 10000),
    (Number: 1; Numerator: 1; Denominator: 0; Expected: -1));

var
  Failures: Integer = 0;

{ Each check says its result at once: output to a pipe is buffered, and a call through the wrong
  calling convention ends the program a few calls later, taking unwritten lines with it. }
procedure Check(Holds: Boolean; const What: string);
begin
  if Holds then
    WriteLn('dynload: ok: ', What)
  else
  begin
    WriteLn('dynload: FAILED: ', What);
    Inc(Failures);
  end;
  Flush(Output);
end;

var
  Module: HMODULE;
  GetTicks: TGetTickCount;
  MulDivAt: TMulDiv;
  Bound, Loaded: DWORD;
  Got, I: Integer;
begin
  Module := LoadLibrary('kernel32.dll');
  if Module = 0 then
  begin
    WriteLn('dynload: LoadLibrary(kernel32.dll) failed, error ', GetLastError);
    Halt(1);
  end;
  @GetTicks := GetProcAddress(Module, 'GetTickCount');
  @MulDivAt := GetProcAddress(Module, 'MulDiv');
  if not Assigned(GetTicks) or not Assigned(MulDivAt) then
  begin
    WriteLn('dynload: GetProcAddress failed, error ', GetLastError);
    Halt(1);
  end;

  Bound := Windows.GetTickCount;
  Loaded := GetTicks();
  { Read second, so at most the time between the two calls later (DWORD arithmetic wraps). }
  Check(Loaded - Bound < 10000,
    Format('GetTickCount loaded %u, bound %u (read first)', [Loaded, Bound]));

  for I := Low(MulDivCases) to High(MulDivCases) do
    with MulDivCases[I] do
    begin
      Got := MulDivAt(Number, Numerator, Denominator);
      Check(Got = Expected, Format('MulDiv(%d, %d, %d) = %d (expected %d)',
        [Number, Numerator, Denominator, Got, Expected]));
    end;

  Check(GetProcAddress(Module, 'NoSuchFunctionAnywhere') = nil,
    'GetProcAddress finds no function that does not exist');
  Check(LoadLibrary('no-such-library-anywhere.dll') = 0, 'LoadLibrary loads no DLL that does not exist');
  FreeLibrary(Module);

  WriteLn(Format('dynload: %d-bit program, GetTickCount loaded = %u, %d MulDiv cases, %d failed',
    [SizeOf(Pointer) * 8, Loaded, Length(MulDivCases), Failures]));
  if Failures > 0 then
    Halt(1);
end.
