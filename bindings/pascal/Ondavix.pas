unit Ondavix;
{ Ondavix.dll for Delphi (2009 or later) and Free Pascal hosts: the records, the frame callback,
  the constants and a run-time binding of the exports, the Pascal counterpart of
  include/ondavix/OndavixDefs.h and OndavixBinding.h. See those headers for what each function
  and field does; this unit repeats only what a Pascal host needs to know besides.

  Usage:
    if not LoadOndavix then Exit;            // Ondavix.dll beside the program
    View := OndavixCreate(@CreateParams);
    ...
    OndavixFree(View);
    UnloadOndavix;

  Floating-point exceptions: Delphi and Free Pascal programs start with the invalid-operation,
  division-by-zero and overflow exceptions unmasked, as no C or C++ program does. The library masks
  them itself for the duration of every call and of every message to its windows, and gives the
  program its own settings back on the way out: a Pascal host keeps its defaults. The frame
  callback runs on the view's render thread, whose exceptions are all masked.

  Every export is stdcall (the only convention of 32-bit Windows exports; ignored in 64-bit) and
  resolved by its undecorated name. Every function returns -1 for success and 0 for failure.
  Booleans in the records are 32-bit integers: write 0 or -1, read zero or not.

  The records are packed with their padding written out, so that their sizes and offsets equal
  the C layout at both pointer widths whatever alignment setting the including unit has:
  t_Tavorin_CreateParams 16 / 8 bytes and t_Tavorin_Params 104 / 88 bytes (64-bit / 32-bit),
  t_Tavorin_Options 128 and t_Tavorin_SpectrumPoint 40 bytes at both widths. }

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}

interface

uses
  Windows;

type
  t_Tavorin_Display = Pointer; { opaque view handle, owned from Tavorin_Create to Tavorin_Free }
  t_Tavorin_WindowHandle = HWND;

  { One FFT magnitude frame: write ValuesCount singles (index 0 = the lowest frequency) into Data
    and return non-zero, or return 0 when no frame is available (the view keeps its line).
    Called on the view's render thread while the view holds its render lock, and once on the
    host's thread whenever the view (re)builds its renderer. Under Free Pascal the render thread
    is not one the run-time library started: the callback should touch no threadvar, raise no
    exception out of itself and allocate nothing (or set IsMultiThread := True first). }
  t_Tavorin_OnNeedFFTData = function(Display: t_Tavorin_Display; Data: PSingle;
    ValuesCount: Int32): Int32; stdcall;

  { Read once by Tavorin_Create; zero-fill it (FillChar) before setting the fields. }
  t_Tavorin_CreateParams = packed record
    ParentWindow: t_Tavorin_WindowHandle; { host window; the view fills its client area }
    Antialiasing: UInt32;                 { multisample count for Direct3D, usually 4 }
{$IFDEF WIN64}
    Padding: UInt32;                      { C's tail padding to the pointer's alignment }
{$ENDIF}
  end;
  Pt_Tavorin_CreateParams = ^t_Tavorin_CreateParams;

  t_Tavorin_Params = packed record
    Device: Pointer;              { out: ID3D11Device of the view, no reference given }
    DeviceContext: Pointer;       { out: its immediate ID3D11DeviceContext }
    GFXZoom: Double;              { 1.0 shows the whole band }
    GFXScroll: Double;            { 0.0 low end .. 1.0 high end of the zoomed band }
    GFXAmplitude: Double;         { vertical scale }
    ShowText: Int32;              { boolean: captions around the 3D area (next layout) }
    FontSize: Int32;              { caption font size in points; <= 0 keeps it }
    FontColor: UInt32;            { caption font colour, window colour }
    ShowGridLines: Int32;         { boolean: stored and reported }
    GradientGrid: Int32;          { boolean: gradient grid instead of the plain one (next init) }
    SpectrumBackColor: UInt32;    { ARGB clear colour }
    CustomSampleRate: Int32;      { Hz for the frequency captions; 0 = the channel's }
{$IFDEF WIN64}
    Padding: UInt32;              { C aligns the callback pointer that follows to 8 bytes }
{$ENDIF}
    OnNeedFFTData: t_Tavorin_OnNeedFFTData; { frame source instead of a channel, or nil }
    PanelColor: UInt32;           { colour of the view panel (window colour) }
    BackgroundColorText: UInt32;  { colour behind the captions (next init) }
    GridColor: UInt32;            { ARGB colour of the gradient grid (next init) }
    SpectrumColor: UInt32;        { 0 yellow-red, 1 blue-red; low 8 bits stored }
    BorderStyle: Int32;           { 0 lowered bevel, 1 none; other values ignored }
    BASSFFTFlag: UInt32;          { BASS_DATA_FFT256 ($80000000) .. FFT32768 ($80000007); 0 keeps }
  end;
  Pt_Tavorin_Params = ^t_Tavorin_Params;

const
  TAVORIN_SCALE_LINEAR = 0;
  TAVORIN_SCALE_LOGARITHMIC = 1;
  TAVORIN_MAX_HISTORY_LINES = 128;
  TAVORIN_AMPLITUDE_LINEAR = 0;
  TAVORIN_AMPLITUDE_DB = 1;
  TAVORIN_WEIGHTING_NONE = 0;
  TAVORIN_WEIGHTING_A = 1;
  TAVORIN_WEIGHTING_C = 2;
  TAVORIN_OPTIONS_SIZE_1_0 = 72;     { up to Reserved }
  TAVORIN_OPTIONS_SIZE_LEVELS = 112; { up to Reserved2 }
  TAVORIN_OPTIONS_SIZE_PACING = 128; { up to Reserved3: SizeOf(t_Tavorin_Options) }

type
  { Options beyond the parameter record. Size names the layout the host was built with: set it to
    SizeOf(t_Tavorin_Options) before Tavorin_GetOptions or Tavorin_SetOptions. The library knows
    three layouts, each a prefix of the next (TAVORIN_OPTIONS_SIZE_*): Get writes only the fields
    the size covers, Set leaves the fields beyond it as they are; any other size fails with 0 and
    changes nothing. Get, change a few fields, set: Tavorin_SetOptions checks every field first and
    applies all or nothing. }
  t_Tavorin_Options = packed record
    Size: UInt32;                 { SizeOf(t_Tavorin_Options) }
    FrequencyScale: Int32;        { TAVORIN_SCALE_LINEAR (default) or _LOGARITHMIC }
    LowFrequency: Double;         { Hz, left end of the logarithmic scale; default 20, > 0 }
    HighFrequency: Double;        { Hz, right end; 0 (default) = half the sample rate }
    AttackMs: Double;             { smoothing of rising values, ms; 0 (default) = none }
    ReleaseMs: Double;            { smoothing of falling values, ms; 0 (default) = none }
    PeakHold: Int32;              { boolean: a second line of recent maxima; default off }
    PeakColor: UInt32;            { ARGB colour of that line; default $FFFFFFFF }
    PeakHoldMs: Double;           { how long a maximum stays before it falls; default 1000 }
    PeakFallDbPerSecond: Double;  { how fast it falls then; default 20 }
    HistoryLines: Int32;          { earlier lines drawn behind the newest, 0 (default) .. 128 }
    Reserved: Int32;              { 0 }
    { From here on, a 112-byte record }
    AmplitudeScale: Int32;        { TAVORIN_AMPLITUDE_LINEAR (default) or _DB }
    Weighting: Int32;             { TAVORIN_WEIGHTING_NONE (default), _A or _C }
    MinDb: Double;                { dB at the base line in dB scale; default -90, < MaxDb }
    MaxDb: Double;                { dB at the top of the grid; default 0 }
    LevelOffsetDb: Double;        { added to every level (calibration); default 0 }
    BandsPerOctave: Int32;        { 0 (default: the line), 1, 3, 6, 12 or 24 }
    Reserved2: Int32;             { 0 }
    { From here on, a 128-byte record }
    FrameRateLimit: Int32;        { frames per second; 0 (default) = a frame, then 10 ms }
    VSync: Int32;                 { boolean: present on the display's refresh; default off }
    IdleWhenSilent: Int32;        { boolean: stop presenting while the line stays the same }
    Reserved3: Int32;             { 0 }
  end;
  Pt_Tavorin_Options = ^t_Tavorin_Options;

  { One point of the spectrum as last drawn (Tavorin_GetSpectrum). }
  t_Tavorin_SpectrumPoint = packed record
    FrequencyHz: Double;          { centre of the point }
    LowHz: Double;                { lower edge of the band it covers }
    HighHz: Double;               { upper edge }
    LevelDb: Double;              { level as drawn }
    PeakDb: Double;               { the peak line's level there }
  end;
  Pt_Tavorin_SpectrumPoint = ^t_Tavorin_SpectrumPoint;

  { The exports as procedure types (the slots below have these types). }
  t_Tavorin_Create = function(Params: Pt_Tavorin_CreateParams): t_Tavorin_Display; stdcall;
  t_Tavorin_Free = function(Display: t_Tavorin_Display): Int32; stdcall;
  t_Tavorin_SetChannel = function(Display: t_Tavorin_Display; Channel: UInt32;
    WASAPIOutputDevice: Int32): Int32; stdcall;
  t_Tavorin_GetChannel = function(Display: t_Tavorin_Display): UInt32; stdcall;
  t_Tavorin_ReAlign = function(Display: t_Tavorin_Display; ParentWindow: HWND): Int32; stdcall;
  t_Tavorin_GetParams = function(Display: t_Tavorin_Display; Params: Pt_Tavorin_Params): Int32; stdcall;
  t_Tavorin_SetParams = function(Display: t_Tavorin_Display; Params: Pt_Tavorin_Params): Int32; stdcall;
  t_Tavorin_ReInitialize = function(Display: t_Tavorin_Display): Int32; stdcall;
  t_Tavorin_GetOptions = function(Display: t_Tavorin_Display; Options: Pt_Tavorin_Options): Int32; stdcall;
  t_Tavorin_SetOptions = function(Display: t_Tavorin_Display; Options: Pt_Tavorin_Options): Int32; stdcall;
  { The line under a point in the client coordinates of the host window: -1 with its frequency
    and level (dB), 0 with both outputs untouched beside the line or before the first line. }
  t_Tavorin_GetValueAt = function(Display: t_Tavorin_Display; X, Y: Int32;
    FrequencyHz, LevelDb: PDouble): Int32; stdcall;
  { The points of the last drawn spectrum, at most Capacity of them: the number written, with
    Points = nil the number available; 0 before the first frame or for a bad view. }
  t_Tavorin_GetSpectrum = function(Display: t_Tavorin_Display; Points: Pt_Tavorin_SpectrumPoint;
    Capacity: Int32): Int32; stdcall;

var
  OndavixHandle: HMODULE = 0;     { the loaded library, 0 while unbound }
  OndavixLoaded: Boolean = False; { True only while the eight core slots are set }

  OndavixCreate: t_Tavorin_Create = nil;
  OndavixFree: t_Tavorin_Free = nil;
  OndavixSetChannel: t_Tavorin_SetChannel = nil;
  OndavixGetChannel: t_Tavorin_GetChannel = nil;
  OndavixReAlign: t_Tavorin_ReAlign = nil;
  OndavixGetParams: t_Tavorin_GetParams = nil;
  OndavixSetParams: t_Tavorin_SetParams = nil;
  OndavixReInitialize: t_Tavorin_ReInitialize = nil;
  { The extensions: nil with a library that predates them, so check Assigned() before a call. }
  OndavixGetOptions: t_Tavorin_GetOptions = nil;
  OndavixSetOptions: t_Tavorin_SetOptions = nil;
  OndavixGetValueAt: t_Tavorin_GetValueAt = nil;
  OndavixGetSpectrum: t_Tavorin_GetSpectrum = nil;

{ Loads the library and resolves the exports. All or nothing for the eight core exports: True
  with all of them set (also when the library was bound already), or False with every slot nil.
  Path empty: "Ondavix.dll" in the folder of the program itself, never through the system's search
  path (a DLL of that name in the current folder must not run with the host's rights). No system
  error box appears for a missing file. }
function LoadOndavix(const Path: UnicodeString = ''): Boolean;

{ Releases the library: True when it was bound and the release succeeded; the state is unbound
  afterwards. On a failed release the state stays as it was. }
function UnloadOndavix: Boolean;

{ Full path of Ondavix.dll beside the running program, or '' when the program's path is unknown. }
function OndavixPathBesideProgram: UnicodeString;

implementation

procedure ClearSlots;
begin
  OndavixCreate := nil;
  OndavixFree := nil;
  OndavixSetChannel := nil;
  OndavixGetChannel := nil;
  OndavixReAlign := nil;
  OndavixGetParams := nil;
  OndavixSetParams := nil;
  OndavixReInitialize := nil;
  OndavixGetOptions := nil;
  OndavixSetOptions := nil;
  OndavixGetValueAt := nil;
  OndavixGetSpectrum := nil;
end;

function OndavixPathBesideProgram: UnicodeString;
const
  { The system's limit for a path, longer than MAX_PATH. }
  Capacity = 32768;
var
  Buffer: array of WideChar;
  Length, FolderLength: DWORD;
begin
  Result := '';
  SetLength(Buffer, Capacity);
  Length := GetModuleFileNameW(0, @Buffer[0], Capacity);
  if (Length = 0) or (Length >= Capacity) then
    Exit;
  FolderLength := Length;
  while (FolderLength > 0) and (Buffer[FolderLength - 1] <> '\') and (Buffer[FolderLength - 1] <> '/') do
    Dec(FolderLength);
  if FolderLength = 0 then
    Exit;
  SetString(Result, PWideChar(@Buffer[0]), FolderLength);
  Result := Result + 'Ondavix.dll';
end;

function Resolve(const Name: AnsiString): Pointer;
begin
  Result := GetProcAddress(OndavixHandle, PAnsiChar(Name));
end;

function LoadOndavix(const Path: UnicodeString): Boolean;
var
  FullPath: UnicodeString;
  PreviousErrorMode: UINT;
begin
  Result := True;
  if OndavixLoaded then
    Exit;
  Result := False;
  FullPath := Path;
  if FullPath = '' then
    FullPath := OndavixPathBesideProgram;
  if FullPath = '' then
    Exit;
  PreviousErrorMode := SetErrorMode(SEM_NOOPENFILEERRORBOX);
  OndavixHandle := LoadLibraryW(PWideChar(FullPath));
  SetErrorMode(PreviousErrorMode);
  if OndavixHandle = 0 then
    Exit;

  @OndavixCreate := Resolve('Tavorin_Create');
  @OndavixFree := Resolve('Tavorin_Free');
  @OndavixSetChannel := Resolve('Tavorin_SetChannel');
  @OndavixGetChannel := Resolve('Tavorin_GetChannel');
  @OndavixReAlign := Resolve('Tavorin_ReAlign');
  @OndavixGetParams := Resolve('Tavorin_GetParams');
  @OndavixSetParams := Resolve('Tavorin_SetParams');
  @OndavixReInitialize := Resolve('Tavorin_ReInitialize');

  if Assigned(OndavixCreate) and Assigned(OndavixFree) and Assigned(OndavixSetChannel) and
    Assigned(OndavixGetChannel) and Assigned(OndavixReAlign) and Assigned(OndavixGetParams) and
    Assigned(OndavixSetParams) and Assigned(OndavixReInitialize) then
  begin
    @OndavixGetOptions := Resolve('Tavorin_GetOptions');
    @OndavixSetOptions := Resolve('Tavorin_SetOptions');
    @OndavixGetValueAt := Resolve('Tavorin_GetValueAt');
    @OndavixGetSpectrum := Resolve('Tavorin_GetSpectrum');
    OndavixLoaded := True;
    Result := True;
    Exit;
  end;

  FreeLibrary(OndavixHandle);
  OndavixHandle := 0;
  OndavixLoaded := False;
  ClearSlots;
end;

function UnloadOndavix: Boolean;
begin
  Result := False;
  if OndavixHandle = 0 then
    Exit;
  if not FreeLibrary(OndavixHandle) then
    Exit;
  OndavixHandle := 0;
  OndavixLoaded := False;
  ClearSlots;
  Result := True;
end;

end.
