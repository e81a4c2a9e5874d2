program OndavixPascalHost;
{ A Free Pascal host of Ondavix.dll through bindings/pascal/Ondavix.pas, as a Delphi or Lazarus
  program uses it: the records' layout against the C layout, the loader, a view in a window of its
  own bound to a stream of the BASS-compatible engine, the parameter and options records, the
  frame callback, the readings and the release. Each group of checks is one case; the program
  prints a line per case and writes a GoogleTest-style XML report where GTEST_OUTPUT asks for one,
  so the test runner counts the cases as it counts the C++ programs'. Exit code 0 when every case
  passed or was skipped with its reason. }
{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}
{$APPTYPE CONSOLE}

uses
  Windows, Messages, SysUtils, Math, Ondavix;

{ --- The BASS-compatible engine (bass.dll beside the program): the few calls this host makes. --- }

type
  HSTREAM = UInt32;
  t_StreamProc = function(Handle: HSTREAM; Buffer: Pointer; Length: UInt32; User: Pointer): UInt32; stdcall;

const
  BASS_SAMPLE_FLOAT = 256;
  BassLibrary = 'bass.dll';

function BASS_Init(Device: Int32; Freq, Flags: UInt32; Win: HWND; DsGuid: Pointer): Int32; stdcall;
  external BassLibrary name 'BASS_Init';
function BASS_Free: Int32; stdcall; external BassLibrary name 'BASS_Free';
function BASS_ErrorGetCode: Int32; stdcall; external BassLibrary name 'BASS_ErrorGetCode';
function BASS_StreamCreate(Freq, Chans, Flags: UInt32; Proc: t_StreamProc; User: Pointer): HSTREAM; stdcall;
  external BassLibrary name 'BASS_StreamCreate';
function BASS_StreamFree(Handle: HSTREAM): Int32; stdcall; external BassLibrary name 'BASS_StreamFree';
function BASS_ChannelPlay(Handle: UInt32; Restart: Int32): Int32; stdcall;
  external BassLibrary name 'BASS_ChannelPlay';

{ --- Cases and the report. --- }

type
  TCaseResult = record
    Name: string;
    Failures: string;
    SkipReason: string;
  end;

var
  Cases: array of TCaseResult;
  Current: Integer = -1;

procedure Say(const Line: string);
begin
  WriteLn(Line);
  { At once: a crash in the library would take buffered lines with it. }
  Flush(Output);
end;

procedure BeginCase(const Name: string);
begin
  SetLength(Cases, Length(Cases) + 1);
  Current := High(Cases);
  Cases[Current].Name := Name;
  Say('[ RUN      ] PascalHost.' + Name);
end;

procedure Check(Holds: Boolean; const What: string);
begin
  if Holds then
    Exit;
  Say('  failed: ' + What);
  if Cases[Current].Failures <> '' then
    Cases[Current].Failures := Cases[Current].Failures + '; ';
  Cases[Current].Failures := Cases[Current].Failures + What;
end;

procedure Skip(const Reason: string);
begin
  Cases[Current].SkipReason := Reason;
end;

procedure EndCase;
begin
  with Cases[Current] do
    if Failures <> '' then
      Say('[  FAILED  ] PascalHost.' + Name)
    else if SkipReason <> '' then
      Say('[  SKIPPED ] PascalHost.' + Name + ': ' + SkipReason)
    else
      Say('[       OK ] PascalHost.' + Name);
end;

function XmlText(const S: string): string;
begin
  Result := StringReplace(S, '&', '&amp;', [rfReplaceAll]);
  Result := StringReplace(Result, '<', '&lt;', [rfReplaceAll]);
  Result := StringReplace(Result, '>', '&gt;', [rfReplaceAll]);
  Result := StringReplace(Result, '"', '&quot;', [rfReplaceAll]);
end;

function FailedCount: Integer;
var
  I: Integer;
begin
  Result := 0;
  for I := 0 to High(Cases) do
    if Cases[I].Failures <> '' then
      Inc(Result);
end;

{ GTEST_OUTPUT=xml:FOLDER/ names a folder for PROGRAM.xml, xml:FILE the file itself. }
procedure WriteReport;
var
  Setting, Target: string;
  Report: TextFile;
  I: Integer;
begin
  Setting := GetEnvironmentVariable('GTEST_OUTPUT');
  if Copy(Setting, 1, 4) <> 'xml:' then
    Exit;
  Target := Copy(Setting, 5, MaxInt);
  if (Target = '') or (Target[Length(Target)] in ['/', '\']) then
    Target := Target + ChangeFileExt(ExtractFileName(ParamStr(0)), '.xml');
  ForceDirectories(ExtractFileDir(Target));
  AssignFile(Report, Target);
  Rewrite(Report);
  WriteLn(Report, '<?xml version="1.0" encoding="UTF-8"?>');
  WriteLn(Report, Format('<testsuites tests="%d" failures="%d" disabled="0" errors="0" name="AllTests">',
    [Length(Cases), FailedCount]));
  WriteLn(Report, Format('  <testsuite name="PascalHost" tests="%d" failures="%d" disabled="0" errors="0">',
    [Length(Cases), FailedCount]));
  for I := 0 to High(Cases) do
    with Cases[I] do
      if Failures <> '' then
        WriteLn(Report, Format('    <testcase name="%s" classname="PascalHost" status="run" result="completed">' +
          '<failure message="%s"/></testcase>', [XmlText(Name), XmlText(Failures)]))
      else if SkipReason <> '' then
        WriteLn(Report, Format('    <testcase name="%s" classname="PascalHost" status="run" result="skipped">' +
          '<skipped message="%s"/></testcase>', [XmlText(Name), XmlText(SkipReason)]))
      else
        WriteLn(Report, Format('    <testcase name="%s" classname="PascalHost" status="run" result="completed"/>',
          [XmlText(Name)]));
  WriteLn(Report, '  </testsuite>');
  WriteLn(Report, '</testsuites>');
  CloseFile(Report);
end;

{ --- The host's window and its message loop. --- }

function HostWindowProc(Window: HWND; Msg: UINT; WP: WPARAM; LP: LPARAM): LRESULT; stdcall;
begin
  Result := DefWindowProcW(Window, Msg, WP, LP);
end;

function CreateHostWindow: HWND;
var
  WindowClass: TWndClassW;
begin
  FillChar(WindowClass, SizeOf(WindowClass), 0);
  WindowClass.lpfnWndProc := @HostWindowProc;
  WindowClass.hInstance := HInstance;
  WindowClass.hCursor := LoadCursor(0, IDC_ARROW);
  WindowClass.lpszClassName := 'OndavixPascalHost';
  RegisterClassW(WindowClass);
  Result := CreateWindowW('OndavixPascalHost', 'Ondavix Pascal host', WS_OVERLAPPEDWINDOW or WS_VISIBLE,
    10, 10, 400, 300, 0, 0, HInstance, nil);
end;

procedure PumpMessages;
var
  Msg: TMsg;
begin
  while PeekMessageW(Msg, 0, 0, 0, PM_REMOVE) do
  begin
    TranslateMessage(Msg);
    DispatchMessageW(Msg);
  end;
end;

type
  TCondition = function: Boolean;

{ Pumps the host's messages (the view's render thread waits on some of them) until Condition
  holds or Limit ms have passed; the condition's last answer. The limit only ends a run whose
  condition never comes true. }
function PumpUntil(Condition: TCondition; LimitMs: UInt64): Boolean;
var
  Started: UInt64;
begin
  Started := GetTickCount64;
  repeat
    PumpMessages;
    Result := Condition();
    if Result then
      Exit;
    MsgWaitForMultipleObjects(0, nil^, False, 20, QS_ALLINPUT);
  until GetTickCount64 - Started > LimitMs;
  PumpMessages;
  Result := Condition();
end;

{ --- What the view and its sources share with this program. --- }

const
  StreamRate = 44100;
  ToneHz = 1000.0;
  { A single value of 1.0 in the frame reads 0 dB (20 log10 1). }
  FramePeakIndexDivisor = 4;
  CallbackSampleRate = 48000;
  WaitLimitMs = 60000;

var
  HostWindow: HWND;
  View: t_Tavorin_Display;
  TonePhase: Double = 0.0;
  FrameCalls: Integer = 0;
  FrameDisplay: t_Tavorin_Display = nil;
  FrameValuesCount: Integer = 0;
  LoudestHz, LoudestDb: Double;

{ The engine's stream source: a 1 kHz sine at half scale in both channels of float samples. Runs on
  the engine's thread: no allocation, no exception. }
function SineStreamProc(Handle: HSTREAM; Buffer: Pointer; Length: UInt32; User: Pointer): UInt32; stdcall;
var
  Samples: PSingle;
  Frames, I: Integer;
  Value: Single;
begin
  Samples := Buffer;
  Frames := Length div (2 * SizeOf(Single));
  for I := 0 to Frames - 1 do
  begin
    Value := 0.5 * Sin(TonePhase);
    TonePhase := TonePhase + 2 * Pi * ToneHz / StreamRate;
    if TonePhase > 2 * Pi then
      TonePhase := TonePhase - 2 * Pi;
    Samples^ := Value;
    Inc(Samples);
    Samples^ := Value;
    Inc(Samples);
  end;
  Result := Frames * 2 * SizeOf(Single);
end;

{ The frame source: one value of 1.0 at a quarter of the band, silence elsewhere. }
function FrameSource(Display: t_Tavorin_Display; Data: PSingle; ValuesCount: Int32): Int32; stdcall;
var
  I: Integer;
  Values: PSingle;
begin
  FrameDisplay := Display;
  FrameValuesCount := ValuesCount;
  Values := Data;
  for I := 0 to ValuesCount - 1 do
  begin
    if I = ValuesCount div FramePeakIndexDivisor then
      Values^ := 1.0
    else
      Values^ := 0.0;
    Inc(Values);
  end;
  InterlockedIncrement(FrameCalls);
  Result := 1;
end;

{ The loudest line value under any point of the host's client area (GetValueAt, every column and
  every second row), into LoudestHz and LoudestDb; -1000 dB when no point is on the line. }
procedure ReadLoudest;
var
  Client: TRect;
  X, Y: Integer;
  Hz, Db: Double;
begin
  LoudestHz := 0.0;
  LoudestDb := -1000.0;
  if not Assigned(OndavixGetValueAt) then
    Exit;
  GetClientRect(HostWindow, Client);
  Y := 0;
  while Y < Client.Bottom do
  begin
    X := 0;
    while X < Client.Right do
    begin
      if (OndavixGetValueAt(View, X, Y, @Hz, @Db) <> 0) and (Db > LoudestDb) then
      begin
        LoudestDb := Db;
        LoudestHz := Hz;
      end;
      { Every column: a single value stands in one column only. }
      Inc(X);
    end;
    Inc(Y, 2);
  end;
end;

function ToneIsDrawn: Boolean;
begin
  ReadLoudest;
  { A flat line reads -200 dB everywhere. }
  Result := LoudestDb > -100.0;
end;

function FramesArrive: Boolean;
begin
  Result := FrameCalls >= 10;
end;

function FrameIsDrawn: Boolean;
begin
  ReadLoudest;
  Result := FramesArrive and (LoudestDb > -6.0);
end;

{ --- The cases. --- }

procedure CheckOffset(const Field: string; Actual, Win64, Win32: PtrUInt);
var
  Expected: PtrUInt;
begin
  {$IFDEF WIN64} Expected := Win64; {$ELSE} Expected := Win32; {$ENDIF}
  Check(Actual = Expected, Format('%s at %d, the C layout has %d', [Field, Actual, Expected]));
end;

{ Sizes and offsets of the C layout (tests/abi/interface.txt), 64-bit then 32-bit. }
procedure RecordLayout;
var
  C: t_Tavorin_CreateParams;
  P: t_Tavorin_Params;
  O: t_Tavorin_Options;
  S: t_Tavorin_SpectrumPoint;
  function At(Base, Field: Pointer): PtrUInt;
  begin
    Result := PtrUInt(Field) - PtrUInt(Base);
  end;
begin
  BeginCase('RecordLayout');
  CheckOffset('SizeOf(t_Tavorin_CreateParams)', SizeOf(C), 16, 8);
  CheckOffset('CreateParams.ParentWindow', At(@C, @C.ParentWindow), 0, 0);
  CheckOffset('CreateParams.Antialiasing', At(@C, @C.Antialiasing), 8, 4);

  CheckOffset('SizeOf(t_Tavorin_Params)', SizeOf(P), 104, 88);
  CheckOffset('Params.Device', At(@P, @P.Device), 0, 0);
  CheckOffset('Params.DeviceContext', At(@P, @P.DeviceContext), 8, 4);
  CheckOffset('Params.GFXZoom', At(@P, @P.GFXZoom), 16, 8);
  CheckOffset('Params.GFXScroll', At(@P, @P.GFXScroll), 24, 16);
  CheckOffset('Params.GFXAmplitude', At(@P, @P.GFXAmplitude), 32, 24);
  CheckOffset('Params.ShowText', At(@P, @P.ShowText), 40, 32);
  CheckOffset('Params.FontSize', At(@P, @P.FontSize), 44, 36);
  CheckOffset('Params.FontColor', At(@P, @P.FontColor), 48, 40);
  CheckOffset('Params.ShowGridLines', At(@P, @P.ShowGridLines), 52, 44);
  CheckOffset('Params.GradientGrid', At(@P, @P.GradientGrid), 56, 48);
  CheckOffset('Params.SpectrumBackColor', At(@P, @P.SpectrumBackColor), 60, 52);
  CheckOffset('Params.CustomSampleRate', At(@P, @P.CustomSampleRate), 64, 56);
  CheckOffset('Params.OnNeedFFTData', At(@P, @@P.OnNeedFFTData), 72, 60);
  CheckOffset('Params.PanelColor', At(@P, @P.PanelColor), 80, 64);
  CheckOffset('Params.BackgroundColorText', At(@P, @P.BackgroundColorText), 84, 68);
  CheckOffset('Params.GridColor', At(@P, @P.GridColor), 88, 72);
  CheckOffset('Params.SpectrumColor', At(@P, @P.SpectrumColor), 92, 76);
  CheckOffset('Params.BorderStyle', At(@P, @P.BorderStyle), 96, 80);
  CheckOffset('Params.BASSFFTFlag', At(@P, @P.BASSFFTFlag), 100, 84);

  CheckOffset('SizeOf(t_Tavorin_Options)', SizeOf(O), 128, 128);
  CheckOffset('Options.Size', At(@O, @O.Size), 0, 0);
  CheckOffset('Options.FrequencyScale', At(@O, @O.FrequencyScale), 4, 4);
  CheckOffset('Options.LowFrequency', At(@O, @O.LowFrequency), 8, 8);
  CheckOffset('Options.HighFrequency', At(@O, @O.HighFrequency), 16, 16);
  CheckOffset('Options.AttackMs', At(@O, @O.AttackMs), 24, 24);
  CheckOffset('Options.ReleaseMs', At(@O, @O.ReleaseMs), 32, 32);
  CheckOffset('Options.PeakHold', At(@O, @O.PeakHold), 40, 40);
  CheckOffset('Options.PeakColor', At(@O, @O.PeakColor), 44, 44);
  CheckOffset('Options.PeakHoldMs', At(@O, @O.PeakHoldMs), 48, 48);
  CheckOffset('Options.PeakFallDbPerSecond', At(@O, @O.PeakFallDbPerSecond), 56, 56);
  CheckOffset('Options.HistoryLines', At(@O, @O.HistoryLines), 64, 64);
  CheckOffset('Options.Reserved', At(@O, @O.Reserved), 68, 68);
  CheckOffset('Options.AmplitudeScale', At(@O, @O.AmplitudeScale), 72, 72);
  CheckOffset('Options.Weighting', At(@O, @O.Weighting), 76, 76);
  CheckOffset('Options.MinDb', At(@O, @O.MinDb), 80, 80);
  CheckOffset('Options.MaxDb', At(@O, @O.MaxDb), 88, 88);
  CheckOffset('Options.LevelOffsetDb', At(@O, @O.LevelOffsetDb), 96, 96);
  CheckOffset('Options.BandsPerOctave', At(@O, @O.BandsPerOctave), 104, 104);
  CheckOffset('Options.Reserved2', At(@O, @O.Reserved2), 108, 108);
  CheckOffset('Options.FrameRateLimit', At(@O, @O.FrameRateLimit), 112, 112);
  CheckOffset('Options.VSync', At(@O, @O.VSync), 116, 116);
  CheckOffset('Options.IdleWhenSilent', At(@O, @O.IdleWhenSilent), 120, 120);
  CheckOffset('Options.Reserved3', At(@O, @O.Reserved3), 124, 124);

  CheckOffset('SizeOf(t_Tavorin_SpectrumPoint)', SizeOf(S), 40, 40);
  CheckOffset('SpectrumPoint.FrequencyHz', At(@S, @S.FrequencyHz), 0, 0);
  CheckOffset('SpectrumPoint.LowHz', At(@S, @S.LowHz), 8, 8);
  CheckOffset('SpectrumPoint.HighHz', At(@S, @S.HighHz), 16, 16);
  CheckOffset('SpectrumPoint.LevelDb', At(@S, @S.LevelDb), 24, 24);
  CheckOffset('SpectrumPoint.PeakDb', At(@S, @S.PeakDb), 32, 32);
  EndCase;
end;

function NoSlotSet: Boolean;
begin
  Result := not Assigned(OndavixCreate) and not Assigned(OndavixFree) and not Assigned(OndavixSetChannel) and
    not Assigned(OndavixGetChannel) and not Assigned(OndavixReAlign) and not Assigned(OndavixGetParams) and
    not Assigned(OndavixSetParams) and not Assigned(OndavixReInitialize) and not Assigned(OndavixGetOptions) and
    not Assigned(OndavixSetOptions) and not Assigned(OndavixGetValueAt) and not Assigned(OndavixGetSpectrum);
end;

{ A missing file leaves everything unbound; the library beside the program binds every core slot,
  and this build's extensions; a second load keeps the binding. Every call on a nil view gives 0. }
procedure Loader;
var
  P: t_Tavorin_Params;
  O: t_Tavorin_Options;
  Hz, Db: Double;
begin
  BeginCase('Loader');
  Check(Pos(UnicodeString('\Ondavix.dll'), OndavixPathBesideProgram) > 0,
    'no path beside the program: ' + string(OndavixPathBesideProgram));
  Check(not LoadOndavix(UnicodeString(ExtractFilePath(ParamStr(0))) + 'no-such-folder\Ondavix.dll'),
    'a missing file loaded');
  Check(not OndavixLoaded and (OndavixHandle = 0) and NoSlotSet, 'a failed load left something bound');
  Check(not UnloadOndavix, 'an unbound library was released');
  Check(LoadOndavix, 'Ondavix.dll beside the program did not load');
  if not OndavixLoaded then
  begin
    EndCase;
    Exit;
  end;
  Check(LoadOndavix, 'a second load failed');
  Check(Assigned(OndavixGetOptions) and Assigned(OndavixSetOptions) and Assigned(OndavixGetValueAt),
    'this build''s extensions are not bound');

  Check(OndavixFree(nil) = 0, 'Free(nil)');
  Check(OndavixSetChannel(nil, 1, -1) = 0, 'SetChannel(nil)');
  Check(OndavixGetChannel(nil) = 0, 'GetChannel(nil)');
  Check(OndavixReAlign(nil, 0) = 0, 'ReAlign(nil)');
  Check(OndavixGetParams(nil, @P) = 0, 'GetParams(nil)');
  Check(OndavixSetParams(nil, @P) = 0, 'SetParams(nil)');
  Check(OndavixReInitialize(nil) = 0, 'ReInitialize(nil)');
  O.Size := SizeOf(O);
  if Assigned(OndavixGetOptions) then
    Check(OndavixGetOptions(nil, @O) = 0, 'GetOptions(nil)');
  if Assigned(OndavixSetOptions) then
    Check(OndavixSetOptions(nil, @O) = 0, 'SetOptions(nil)');
  if Assigned(OndavixGetValueAt) then
    Check(OndavixGetValueAt(nil, 0, 0, @Hz, @Db) = 0, 'GetValueAt(nil)');
  if Assigned(OndavixGetSpectrum) then
    Check(OndavixGetSpectrum(nil, nil, 0) = 0, 'GetSpectrum(nil)');
  EndCase;
end;

procedure CreateView;
var
  CreateParams: t_Tavorin_CreateParams;
begin
  BeginCase('CreateView');
  HostWindow := CreateHostWindow;
  Check(HostWindow <> 0, Format('host window not created (error %d)', [GetLastError]));
  FillChar(CreateParams, SizeOf(CreateParams), 0);
  CreateParams.ParentWindow := HostWindow;
  CreateParams.Antialiasing := 4;
  View := OndavixCreate(@CreateParams);
  Check(View <> nil, 'Tavorin_Create gave nil');
  PumpMessages;
  if View <> nil then
  begin
    Check(OndavixGetChannel(View) = 0, 'a new view has a channel');
    Check(OndavixReAlign(View, HostWindow) = -1, 'ReAlign');
  end;
  EndCase;
end;

{ A playing 1 kHz stream of the engine, bound to the view, is drawn: its loudest point reads near
  1 kHz (the FFT's bins and the pixel columns are each well under 200 Hz wide here). }
procedure EngineChannel(var Stream: HSTREAM);
var
  Drawn: Boolean;
begin
  BeginCase('EngineChannel');
  { Device 0: the engine's no-sound device, which plays in time without a sound card. }
  Check(BASS_Init(0, StreamRate, 0, 0, nil) <> 0, Format('BASS_Init(0) failed, error %d', [BASS_ErrorGetCode]));
  Stream := BASS_StreamCreate(StreamRate, 2, BASS_SAMPLE_FLOAT, SineStreamProc, nil);
  Check(Stream <> 0, Format('BASS_StreamCreate failed, error %d', [BASS_ErrorGetCode]));
  Check(BASS_ChannelPlay(Stream, 0) <> 0, Format('BASS_ChannelPlay failed, error %d', [BASS_ErrorGetCode]));
  Check(OndavixSetChannel(View, Stream, -1) = -1, 'SetChannel');
  Check(OndavixGetChannel(View) = Stream, Format('GetChannel gave %u, bound %u', [OndavixGetChannel(View), Stream]));
  Drawn := PumpUntil(ToneIsDrawn, WaitLimitMs);
  Check(Drawn, Format('no tone drawn; loudest point %.1f dB', [LoudestDb]));
  Say(Format('  loudest point: %.1f Hz, %.1f dB', [LoudestHz, LoudestDb]));
  Check(Abs(LoudestHz - ToneHz) < 200.0, Format('the 1 kHz tone reads loudest at %.1f Hz', [LoudestHz]));
  EndCase;
end;

{ Every settable field comes back as set; the view's device is reported. }
procedure ParamsRecord;
var
  Before, Changed, After: t_Tavorin_Params;
begin
  BeginCase('ParamsRecord');
  FillChar(Before, SizeOf(Before), $AB);
  Check(OndavixGetParams(View, @Before) = -1, 'GetParams');
  Check(Before.Device <> nil, 'no Direct3D device reported');
  Check(Before.DeviceContext <> nil, 'no device context reported');
  Check(not Assigned(Before.OnNeedFFTData), 'a frame source is set on a new view');
  Check(Before.GFXZoom = 1.0, Format('GFXZoom %g, the whole band is 1', [Before.GFXZoom]));
  Changed := Before;
  Changed.GFXZoom := 2.0;
  Changed.GFXScroll := 0.25;
  Changed.GFXAmplitude := Before.GFXAmplitude * 2;
  Changed.FontSize := 9;
  Changed.FontColor := $00102030;
  Changed.SpectrumBackColor := $FF203040;
  Changed.PanelColor := $00304050;
  Changed.BorderStyle := 1;
  Changed.BASSFFTFlag := $80000003;
  Check(OndavixSetParams(View, @Changed) = -1, 'SetParams');
  PumpMessages;
  FillChar(After, SizeOf(After), 0);
  Check(OndavixGetParams(View, @After) = -1, 'GetParams after SetParams');
  Check((After.GFXZoom = 2.0) and (After.GFXScroll = 0.25) and (After.GFXAmplitude = Changed.GFXAmplitude),
    Format('zoom %g scroll %g amplitude %g', [After.GFXZoom, After.GFXScroll, After.GFXAmplitude]));
  Check(After.FontSize = 9, Format('FontSize %d', [After.FontSize]));
  Check(After.FontColor = $00102030, Format('FontColor %x', [After.FontColor]));
  Check(After.SpectrumBackColor = $FF203040, Format('SpectrumBackColor %x', [After.SpectrumBackColor]));
  Check(After.PanelColor = $00304050, Format('PanelColor %x', [After.PanelColor]));
  Check(After.BorderStyle = 1, Format('BorderStyle %d', [After.BorderStyle]));
  Check(After.BASSFFTFlag = $80000003, Format('BASSFFTFlag %x', [After.BASSFFTFlag]));
  { The fields beside the callback pointer, where a wrong padding would shift them. }
  Check(After.CustomSampleRate = Before.CustomSampleRate, Format('CustomSampleRate %d', [After.CustomSampleRate]));
  Check(After.BASSFFTFlag <> 0, 'the last field reads 0');
  { The renderer rebuilt with the new colours and grid; the panel takes the caption background
    colour then (PanelColor is not kept across it). }
  Check(OndavixReInitialize(View) = -1, 'ReInitialize');
  PumpMessages;
  Check(OndavixSetParams(View, @Before) = -1, 'SetParams back');
  EndCase;
end;

function SameOptions(const A, B: t_Tavorin_Options): Boolean;
begin
  Result := CompareMem(@A, @B, SizeOf(A));
end;

{ The documented defaults, a round trip of the fields this build draws (the newer ones at their
  defaults: the library refuses other values until it draws them), records of the older sizes
  that leave the rest of a larger buffer alone, and a size the library does not know. }
procedure OptionsRecord;
const
  OlderSizes: array[0..1] of UInt32 = (TAVORIN_OPTIONS_SIZE_1_0, TAVORIN_OPTIONS_SIZE_LEVELS);
var
  Defaults, Changed, After, Old: t_Tavorin_Options;
  Tail: PByte;
  I, SizeIndex: Integer;
  OldSize: UInt32;
  TailKept: Boolean;
begin
  BeginCase('OptionsRecord');
  if not Assigned(OndavixGetOptions) or not Assigned(OndavixSetOptions) then
  begin
    Check(False, 'no options slots');
    EndCase;
    Exit;
  end;
  FillChar(Defaults, SizeOf(Defaults), $AB);
  Defaults.Size := SizeOf(Defaults);
  Check(OndavixGetOptions(View, @Defaults) = -1, 'GetOptions with Size 128');
  with Defaults do
    Check((Size = 128) and (FrequencyScale = TAVORIN_SCALE_LINEAR) and (LowFrequency = 20.0) and
      (HighFrequency = 0.0) and (AttackMs = 0.0) and (ReleaseMs = 0.0) and (PeakHold = 0) and
      (PeakColor = $FFFFFFFF) and (PeakHoldMs = 1000.0) and (PeakFallDbPerSecond = 20.0) and
      (HistoryLines = 0) and (Reserved = 0) and (AmplitudeScale = TAVORIN_AMPLITUDE_LINEAR) and
      (Weighting = TAVORIN_WEIGHTING_NONE) and (MinDb = -90.0) and (MaxDb = 0.0) and (LevelOffsetDb = 0.0) and
      (BandsPerOctave = 0) and (Reserved2 = 0) and (FrameRateLimit = 0) and (VSync = 0) and
      (IdleWhenSilent = 0) and (Reserved3 = 0),
      Format('defaults: size %d scale %d low %g high %g peak %d colour %x hold %g fall %g history %d ' +
        'amplitude %d weighting %d min %g max %g offset %g bands %d rate %d vsync %d idle %d',
        [Size, FrequencyScale, LowFrequency, HighFrequency, PeakHold, PeakColor, PeakHoldMs,
         PeakFallDbPerSecond, HistoryLines, AmplitudeScale, Weighting, MinDb, MaxDb, LevelOffsetDb,
         BandsPerOctave, FrameRateLimit, VSync, IdleWhenSilent]));

  Changed := Defaults;
  Changed.FrequencyScale := TAVORIN_SCALE_LOGARITHMIC;
  Changed.LowFrequency := 40.0;
  Changed.HighFrequency := 16000.0;
  Changed.AttackMs := 10.0;
  Changed.ReleaseMs := 300.0;
  Changed.PeakHold := -1;
  Changed.PeakColor := $FF00FF00;
  Changed.PeakHoldMs := 500.0;
  Changed.PeakFallDbPerSecond := 6.0;
  Changed.HistoryLines := 8;
  Check(OndavixSetOptions(View, @Changed) = -1, 'SetOptions refused usable options');
  FillChar(After, SizeOf(After), 0);
  After.Size := SizeOf(After);
  Check(OndavixGetOptions(View, @After) = -1, 'GetOptions after SetOptions');
  Check(SameOptions(After, Changed), Format('read back: scale %d low %g high %g peak %d colour %x history %d',
    [After.FrequencyScale, After.LowFrequency, After.HighFrequency, After.PeakHold, After.PeakColor,
     After.HistoryLines]));

  { Hosts built with the older records: the first 72 or 112 bytes, nothing after them. }
  for SizeIndex := Low(OlderSizes) to High(OlderSizes) do
  begin
    OldSize := OlderSizes[SizeIndex];
    FillChar(Old, SizeOf(Old), $5A);
    Old.Size := OldSize;
    Check(OndavixGetOptions(View, @Old) = -1, Format('GetOptions with Size %d', [OldSize]));
    Check((Old.Size = OldSize) and (Old.FrequencyScale = TAVORIN_SCALE_LOGARITHMIC) and (Old.HistoryLines = 8),
      Format('%d-byte read: size %d scale %d history %d', [OldSize, Old.Size, Old.FrequencyScale, Old.HistoryLines]));
    Tail := PByte(@Old);
    Inc(Tail, OldSize);
    TailKept := True;
    for I := OldSize to SizeOf(Old) - 1 do
    begin
      TailKept := TailKept and (Tail^ = $5A);
      Inc(Tail);
    end;
    Check(TailKept, Format('a %d-byte read wrote past its end', [OldSize]));
  end;

  { A size no version had: refused, nothing changed. }
  Old := Changed;
  Old.Size := 100;
  Old.HistoryLines := 2;
  Check(OndavixSetOptions(View, @Old) = 0, 'SetOptions took Size 100');
  Check(OndavixGetOptions(View, @Old) = 0, 'GetOptions took Size 100');
  After.Size := SizeOf(After);
  Check((OndavixGetOptions(View, @After) = -1) and (After.HistoryLines = 8), 'a refused record changed the options');

  Check(OndavixSetOptions(View, @Defaults) = -1, 'SetOptions back to the defaults');
  EndCase;
end;

{ The frame callback in place of the channel: called on the view's thread with the view and a
  frame length, and its one value of 1.0 at a quarter of the band is drawn at 0 dB near an eighth of
  the sample rate (ValuesCount values span 0 .. half the rate). }
procedure FrameCallback;
var
  P: t_Tavorin_Params;
  ExpectedHz: Double;
  Drawn: Boolean;
begin
  BeginCase('FrameCallback');
  Check(OndavixSetChannel(View, 0, -1) = -1, 'SetChannel(0) to unbind');
  Check(OndavixGetParams(View, @P) = -1, 'GetParams');
  P.OnNeedFFTData := FrameSource;
  P.CustomSampleRate := CallbackSampleRate;
  Check(OndavixSetParams(View, @P) = -1, 'SetParams with the callback');
  Check(PumpUntil(FramesArrive, WaitLimitMs), Format('the callback was called %d times', [FrameCalls]));
  Say(Format('  callback called %d times, %d values a frame', [FrameCalls, FrameValuesCount]));
  Check(FrameDisplay = View, 'the callback was given another view handle');
  Check(FrameValuesCount > 0, Format('the callback was given %d values', [FrameValuesCount]));
  Drawn := PumpUntil(FrameIsDrawn, WaitLimitMs);
  Check(Drawn, Format('the frame is not drawn; loudest point %.1f dB', [LoudestDb]));
  ExpectedHz := CallbackSampleRate / 2 / FramePeakIndexDivisor;
  Say(Format('  loudest point: %.1f Hz, %.1f dB (expected %.0f Hz, 0 dB)', [LoudestHz, LoudestDb, ExpectedHz]));
  Check(Abs(LoudestHz - ExpectedHz) < 0.05 * ExpectedHz, Format('loudest at %.1f Hz', [LoudestHz]));
  Check(Abs(LoudestDb) < 1.0, Format('a value of 1.0 reads %.2f dB', [LoudestDb]));
  EndCase;
end;

{ The spectrum as drawn, where this library has the export: a count first, then the points. }
procedure Spectrum;
var
  Available, Written, I, Loudest: Integer;
  Points: array of t_Tavorin_SpectrumPoint;
  Ordered: Boolean;
  ExpectedHz: Double;
begin
  BeginCase('Spectrum');
  if not Assigned(OndavixGetSpectrum) then
  begin
    Say('  this Ondavix.dll has no Tavorin_GetSpectrum (an older library): the slot is nil');
    Skip('this Ondavix.dll has no Tavorin_GetSpectrum');
    EndCase;
    Exit;
  end;
  Available := OndavixGetSpectrum(View, nil, 0);
  Check(Available > 0, Format('%d points available after frames were drawn', [Available]));
  if Available > 0 then
  begin
    SetLength(Points, Available);
    Written := OndavixGetSpectrum(View, @Points[0], Available);
    Check(Written = Available, Format('%d of %d points written', [Written, Available]));
    Check(OndavixGetSpectrum(View, @Points[0], 3) = Min(3, Available), 'a capacity of 3');
    Ordered := True;
    Loudest := 0;
    for I := 0 to Written - 1 do
      with Points[I] do
      begin
        Ordered := Ordered and (LowHz <= FrequencyHz) and (FrequencyHz <= HighHz) and
          ((I = 0) or (FrequencyHz > Points[I - 1].FrequencyHz));
        if LevelDb > Points[Loudest].LevelDb then
          Loudest := I;
      end;
    Check(Ordered, 'points not in rising order with their centre inside their band');
    ExpectedHz := CallbackSampleRate / 2 / FramePeakIndexDivisor;
    if Written > 0 then
    begin
      Say(Format('  %d points; loudest %.1f Hz (%.1f .. %.1f), %.1f dB', [Written, Points[Loudest].FrequencyHz,
        Points[Loudest].LowHz, Points[Loudest].HighHz, Points[Loudest].LevelDb]));
      Check((Points[Loudest].LowHz <= ExpectedHz * 1.05) and (Points[Loudest].HighHz >= ExpectedHz * 0.95),
        Format('the loudest point covers %.1f .. %.1f Hz, not %.0f Hz', [Points[Loudest].LowHz,
          Points[Loudest].HighHz, ExpectedHz]));
      Check(Abs(Points[Loudest].LevelDb) < 1.0, Format('a value of 1.0 reads %.2f dB', [Points[Loudest].LevelDb]));
    end;
  end;
  EndCase;
end;

{ The view freed, the stream and engine released, the library unbound with every slot cleared. }
procedure Release(Stream: HSTREAM);
begin
  BeginCase('Release');
  Check(OndavixFree(View) = -1, 'Free');
  View := nil;
  PumpMessages;
  if Stream <> 0 then
    Check(BASS_StreamFree(Stream) <> 0, 'BASS_StreamFree');
  Check(BASS_Free <> 0, 'BASS_Free');
  DestroyWindow(HostWindow);
  Check(UnloadOndavix, 'UnloadOndavix');
  Check(not OndavixLoaded and (OndavixHandle = 0) and NoSlotSet, 'slots left set after the release');
  Check(not UnloadOndavix, 'a second release succeeded');
  EndCase;
end;

var
  Stream: HSTREAM = 0;
begin
  try
    Say(Format('Ondavix Pascal host, %d-bit', [SizeOf(Pointer) * 8]));
    { The host keeps Free Pascal's floating-point exceptions as a program starts with them
      (invalid operation, division by zero and overflow unmasked): the library masks them for its
      own calls, and the Direct3D device made in Tavorin_Create needs that. }
    RecordLayout;
    Loader;
    if OndavixLoaded then
    begin
      CreateView;
      if View <> nil then
      begin
        EngineChannel(Stream);
        ParamsRecord;
        OptionsRecord;
        FrameCallback;
        Spectrum;
        Release(Stream);
      end;
    end;
  except
    on E: Exception do
    begin
      if Current < 0 then
        BeginCase('Start');
      Check(False, 'exception ' + E.ClassName + ': ' + E.Message);
      EndCase;
    end;
  end;
  WriteReport;
  Say(Format('[==========] %d cases, %d failed', [Length(Cases), FailedCount]));
  if FailedCount > 0 then
    Halt(1);
end.
