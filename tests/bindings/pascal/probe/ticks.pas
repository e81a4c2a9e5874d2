program ticks;
{ A Windows API call bound at link time, and a line on standard output. }
{$mode delphi}
uses Windows;

begin
  { A machine without a sound device may refuse the beep: said, not a failure. }
  if not MessageBeep(MB_OK) then
    WriteLn('ticks: MessageBeep refused (error ', GetLastError, ')');
  WriteLn('ticks: ', SizeOf(Pointer) * 8, '-bit program, GetTickCount = ', GetTickCount);
end.
