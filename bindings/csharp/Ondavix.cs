// Ondavix.dll for .NET hosts (C#; .NET Framework, .NET and Mono): the records, the frame callback,
// the constants, every export, and SpectrumView, a view owned by one object. The C counterpart is
// include/ondavix/OndavixDefs.h; see it for what each function and field does.
//
// Every export is stdcall (the convention of 32-bit Windows exports; the only one in 64-bit) and
// found by its undecorated name. Every function returns -1 for success and 0 for failure.
// Booleans in the records are 32-bit ints: write 0 or -1, read zero or not.
//
// Sizes at 64-bit / 32-bit (a process of either width marshals to its own layout):
//   CreateParams 16 / 8, Params 104 / 88, Options 128 / 128, SpectrumPoint 40 / 40 bytes.
using System;
using System.Runtime.InteropServices;

namespace Ondavix
{
    public static class Constants
    {
        public const int ScaleLinear = 0;          // TAVORIN_SCALE_LINEAR
        public const int ScaleLogarithmic = 1;     // TAVORIN_SCALE_LOGARITHMIC
        public const int MaxHistoryLines = 128;    // TAVORIN_MAX_HISTORY_LINES
        public const int AmplitudeLinear = 0;      // TAVORIN_AMPLITUDE_LINEAR
        public const int AmplitudeDb = 1;          // TAVORIN_AMPLITUDE_DB
        public const int WeightingNone = 0;        // TAVORIN_WEIGHTING_NONE
        public const int WeightingA = 1;           // TAVORIN_WEIGHTING_A
        public const int WeightingC = 2;           // TAVORIN_WEIGHTING_C
        public const int OptionsSize1_0 = 72;      // TAVORIN_OPTIONS_SIZE_1_0: up to Reserved
        public const int OptionsSizeLevels = 112;  // TAVORIN_OPTIONS_SIZE_LEVELS: up to Reserved2
        public const int OptionsSizePacing = 128;  // TAVORIN_OPTIONS_SIZE_PACING: up to Reserved3
        public const int True = -1;                // what the library writes and returns for success
        public const int False = 0;
    }

    // Supplies one FFT magnitude frame: write valuesCount floats (index 0 = the lowest frequency)
    // at data and return non-zero, or return 0 when no frame is available (the view keeps its
    // line). Called on the view's render thread, and once on the host's thread whenever the view
    // (re)builds its renderer.
    //
    // Keep the delegate alive while the view may call it: the library holds only the function
    // pointer, which the garbage collector does not see. Store the delegate in a field of an object
    // that outlives the view (SpectrumView.FrameSource does that), or GC.KeepAlive(callback) after
    // the view's last use. A collected delegate's pointer crashes the render thread.
    [UnmanagedFunctionPointer(CallingConvention.StdCall)]
    public delegate int OnNeedFFTData(IntPtr display, IntPtr data, int valuesCount);

    // Read once by Tavorin_Create. 16 bytes in 64-bit (with tail padding), 8 in 32-bit.
    [StructLayout(LayoutKind.Sequential)]
    public struct CreateParams
    {
        public IntPtr ParentWindow;   // host window (HWND); the view fills its client area
        public uint Antialiasing;     // multisample count for Direct3D, usually 4
    }

    // 104 bytes in 64-bit, 88 in 32-bit: the two device pointers and the callback pointer change
    // width (and in 64-bit 4 bytes of padding come before the callback).
    [StructLayout(LayoutKind.Sequential, Pack = 8)]
    public struct Params
    {
        public IntPtr Device;            // out: ID3D11Device of the view, no reference given
        public IntPtr DeviceContext;     // out: its immediate ID3D11DeviceContext
        public double GFXZoom;           // 1.0 shows the whole band
        public double GFXScroll;         // 0.0 low end .. 1.0 high end of the zoomed band
        public double GFXAmplitude;      // vertical scale
        public int ShowText;             // boolean: captions around the 3D area (next layout)
        public int FontSize;             // caption font size in points; <= 0 keeps it
        public uint FontColor;           // caption font colour, window colour 0x00BBGGRR
        public int ShowGridLines;        // boolean: stored and reported
        public int GradientGrid;         // boolean: gradient grid instead of the plain one (next init)
        public uint SpectrumBackColor;   // ARGB clear colour
        public int CustomSampleRate;     // Hz for the frequency captions; 0 = the channel's
        // The frame source as a function pointer, IntPtr.Zero for none. An IntPtr rather than the
        // delegate type: reading the record back then gives exactly the pointer the library holds,
        // and the host keeps the delegate itself (Marshal.GetFunctionPointerForDelegate, or
        // SpectrumView.FrameSource).
        public IntPtr OnNeedFFTData;
        public uint PanelColor;          // colour of the view panel (window colour)
        public uint BackgroundColorText; // colour behind the captions (next init)
        public uint GridColor;           // ARGB colour of the gradient grid (next init)
        public uint SpectrumColor;       // 0 yellow-red, 1 blue-red; low 8 bits stored
        public int BorderStyle;          // 0 lowered bevel, 1 none; other values ignored
        public uint BASSFFTFlag;         // BASS_DATA_FFT256 (0x80000000) .. FFT32768 (0x80000007); 0 keeps
    }

    // Options beyond the parameter record: 128 bytes at both widths. Size names the layout the
    // host was built with (Options.Create() fills it). The library knows three layouts, each a
    // prefix of the next (Constants.OptionsSize*): Get writes only the fields the size covers, Set
    // leaves the fields beyond it as they are; any other size fails with 0. Get, change a few
    // fields, set: SetOptions checks every field first and applies all or nothing.
    [StructLayout(LayoutKind.Sequential, Pack = 8)]
    public struct Options
    {
        public uint Size;                  // Marshal.SizeOf(typeof(Options)) = 128
        public int FrequencyScale;         // Constants.ScaleLinear (default) or ScaleLogarithmic
        public double LowFrequency;        // Hz, left end of the logarithmic scale; default 20, > 0
        public double HighFrequency;       // Hz, right end; 0 (default) = half the sample rate
        public double AttackMs;            // smoothing of rising values, ms; 0 (default) = none
        public double ReleaseMs;           // smoothing of falling values, ms; 0 (default) = none
        public int PeakHold;               // boolean: a second line of recent maxima; default off
        public uint PeakColor;             // ARGB colour of that line; default 0xFFFFFFFF
        public double PeakHoldMs;          // how long a maximum stays before it falls; default 1000
        public double PeakFallDbPerSecond; // how fast it falls then; default 20
        public int HistoryLines;           // earlier lines drawn behind the newest, 0 (default) .. 128
        public int Reserved;               // 0
        // From here on, a 112-byte record
        public int AmplitudeScale;         // Constants.AmplitudeLinear (default) or AmplitudeDb
        public int Weighting;              // Constants.WeightingNone (default), WeightingA or WeightingC
        public double MinDb;               // dB at the base line in dB scale; default -90, < MaxDb
        public double MaxDb;               // dB at the top of the grid; default 0
        public double LevelOffsetDb;       // added to every level (calibration); default 0
        public int BandsPerOctave;         // 0 (default: the line), 1, 3, 6, 12 or 24
        public int Reserved2;              // 0
        // From here on, a 128-byte record
        public int FrameRateLimit;         // frames per second; 0 (default) = a frame, then 10 ms
        public int VSync;                  // boolean: present on the display's refresh; default off
        public int IdleWhenSilent;         // boolean: stop presenting while the line stays the same
        public int Reserved3;              // 0

        // A record with Size filled in, ready for GetOptions.
        public static Options Create()
        {
            return new Options { Size = (uint)Marshal.SizeOf(typeof(Options)) };
        }
    }

    // One point of the spectrum as last drawn: 40 bytes at both widths.
    [StructLayout(LayoutKind.Sequential, Pack = 8)]
    public struct SpectrumPoint
    {
        public double FrequencyHz;  // centre of the point
        public double LowHz;        // lower edge of the band it covers
        public double HighHz;       // upper edge
        public double LevelDb;      // level as drawn
        public double PeakDb;       // the peak line's level there
    }

    // The exports. A NULL view handle (IntPtr.Zero) is always safe and gives 0. The DLL is found
    // the usual way for DllImport: beside the program first.
    public static class NativeMethods
    {
        public const string Library = "Ondavix.dll";

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern IntPtr Tavorin_Create(ref CreateParams parameters);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int Tavorin_Free(IntPtr display);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int Tavorin_SetChannel(IntPtr display, uint channel, int wasapiOutputDevice);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern uint Tavorin_GetChannel(IntPtr display);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int Tavorin_ReAlign(IntPtr display, IntPtr parentWindow);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int Tavorin_GetParams(IntPtr display, out Params parameters);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int Tavorin_SetParams(IntPtr display, ref Params parameters);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int Tavorin_ReInitialize(IntPtr display);

        // ref, not out: the library reads Size first.
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int Tavorin_GetOptions(IntPtr display, ref Options options);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int Tavorin_SetOptions(IntPtr display, ref Options options);

        // The line under a point in the client coordinates of the host window: -1 with its
        // frequency and level (dB); 0 with both outputs untouched beside the line.
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int Tavorin_GetValueAt(IntPtr display, int x, int y, out double frequencyHz,
                                                    out double levelDb);

        // The points of the last drawn spectrum, at most capacity of them: the number written; with
        // points null the number available; 0 before the first frame or for a bad view.
        // A library older than this export throws EntryPointNotFoundException at the first call:
        // check HasGetSpectrum first.
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int Tavorin_GetSpectrum(IntPtr display, [Out] SpectrumPoint[] points, int capacity);

        private static int getSpectrumState; // 0 unknown, 1 present, 2 absent

        // Whether the loaded Ondavix.dll has Tavorin_GetSpectrum: asks it once with a NULL view,
        // which every version answers with 0.
        public static bool HasGetSpectrum
        {
            get
            {
                if (getSpectrumState == 0)
                {
                    try
                    {
                        Tavorin_GetSpectrum(IntPtr.Zero, null, 0);
                        getSpectrumState = 1;
                    }
                    catch (EntryPointNotFoundException)
                    {
                        getSpectrumState = 2;
                    }
                }
                return getSpectrumState == 1;
            }
        }
    }

    // A view inside a host window, freed by Dispose (or, as a last resort, by the finalizer - which
    // runs on the finalizer thread; free views on the thread that made them).
    public sealed class SpectrumView : IDisposable
    {
        private IntPtr display;
        private OnNeedFFTData frameSource; // held here: the library only has its pointer

        // A view filling parentWindow's client area; antialiasing is the multisample count.
        public SpectrumView(IntPtr parentWindow, uint antialiasing = 4)
        {
            var create = new CreateParams { ParentWindow = parentWindow, Antialiasing = antialiasing };
            display = NativeMethods.Tavorin_Create(ref create);
            if (display == IntPtr.Zero)
                throw new InvalidOperationException("Tavorin_Create failed");
        }

        public IntPtr Handle { get { return display; } }

        // Binds a BASS channel (0 for none); wasapiOutputDevice -1 for none.
        public bool SetChannel(uint channel, int wasapiOutputDevice = -1)
        {
            return NativeMethods.Tavorin_SetChannel(Live(), channel, wasapiOutputDevice) != 0;
        }

        public uint Channel { get { return NativeMethods.Tavorin_GetChannel(Live()); } }

        public bool ReAlign(IntPtr parentWindow)
        {
            return NativeMethods.Tavorin_ReAlign(Live(), parentWindow) != 0;
        }

        public Params GetParams()
        {
            Params p;
            if (NativeMethods.Tavorin_GetParams(Live(), out p) == 0)
                throw new InvalidOperationException("Tavorin_GetParams failed");
            return p;
        }

        public bool SetParams(Params p)
        {
            return NativeMethods.Tavorin_SetParams(Live(), ref p) != 0;
        }

        public bool ReInitialize()
        {
            return NativeMethods.Tavorin_ReInitialize(Live()) != 0;
        }

        // The frame source in place of a channel, or null for none. The delegate is kept by this
        // object (so alive while the view is), and the record's pointer set to it.
        public OnNeedFFTData FrameSource
        {
            get { return frameSource; }
            set
            {
                Params p = GetParams();
                p.OnNeedFFTData = value == null ? IntPtr.Zero : Marshal.GetFunctionPointerForDelegate(value);
                // Keep the old delegate until the library has switched away from it.
                OnNeedFFTData previous = frameSource;
                frameSource = value;
                if (!SetParams(p))
                {
                    frameSource = previous;
                    throw new InvalidOperationException("Tavorin_SetParams refused the frame source");
                }
                GC.KeepAlive(previous);
            }
        }

        public Options GetOptions()
        {
            Options o = Options.Create();
            if (NativeMethods.Tavorin_GetOptions(Live(), ref o) == 0)
                throw new InvalidOperationException("Tavorin_GetOptions failed");
            return o;
        }

        // Size is filled in here; false when the library refused a field (nothing changed).
        public bool SetOptions(Options o)
        {
            o.Size = (uint)Marshal.SizeOf(typeof(Options));
            return NativeMethods.Tavorin_SetOptions(Live(), ref o) != 0;
        }

        public bool GetValueAt(int x, int y, out double frequencyHz, out double levelDb)
        {
            frequencyHz = 0.0;
            levelDb = 0.0;
            return NativeMethods.Tavorin_GetValueAt(Live(), x, y, out frequencyHz, out levelDb) != 0;
        }

        // The last drawn spectrum; empty before the first frame or with a library that lacks
        // Tavorin_GetSpectrum (NativeMethods.HasGetSpectrum tells which).
        public SpectrumPoint[] GetSpectrum()
        {
            if (!NativeMethods.HasGetSpectrum)
                return new SpectrumPoint[0];
            int available = NativeMethods.Tavorin_GetSpectrum(Live(), null, 0);
            var points = new SpectrumPoint[Math.Max(available, 0)];
            if (available <= 0)
                return points;
            int written = NativeMethods.Tavorin_GetSpectrum(display, points, points.Length);
            if (written < points.Length)
                Array.Resize(ref points, Math.Max(written, 0));
            return points;
        }

        public void Dispose()
        {
            Release();
            GC.SuppressFinalize(this);
        }

        ~SpectrumView()
        {
            Release();
        }

        private void Release()
        {
            if (display == IntPtr.Zero)
                return;
            NativeMethods.Tavorin_Free(display);
            display = IntPtr.Zero;
            // Only now may the frame source be collected: the view no longer calls it.
            frameSource = null;
        }

        private IntPtr Live()
        {
            if (display == IntPtr.Zero)
                throw new ObjectDisposedException("SpectrumView");
            return display;
        }
    }
}
