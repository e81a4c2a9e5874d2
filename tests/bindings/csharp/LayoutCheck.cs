// The C# binding's records as the marshaller lays them out, against the C layout written down from
// tests/abi/interface.txt (64-bit and 32-bit numbers; the running process's width is checked), its
// imports against the library's export list, and those numbers against the interface file itself. One case per record and one for the exports; a
// line per check, and a GoogleTest-style XML report where GTEST_OUTPUT asks for one, so that the
// test runner counts the cases. Exit code 0 when every case passed.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using Ondavix;

static class LayoutCheck
{
    struct Expected
    {
        public string Field; // null for the record's size
        public int Win64, Win32;
        public int Bytes;    // the C field's size; Pointer for a pointer or handle
        public Expected(string field, int win64, int win32, int bytes)
        {
            Field = field; Win64 = win64; Win32 = win32; Bytes = bytes;
        }
    }

    const int Pointer = -1;

    // The C records: size first, then every field in declaration order.
    static readonly Dictionary<Type, Expected[]> Layouts = new Dictionary<Type, Expected[]>
    {
        { typeof(CreateParams), new[] {
            new Expected(null, 16, 8, 0),
            new Expected("ParentWindow", 0, 0, Pointer), new Expected("Antialiasing", 8, 4, 4) } },
        { typeof(Params), new[] {
            new Expected(null, 104, 88, 0),
            new Expected("Device", 0, 0, Pointer), new Expected("DeviceContext", 8, 4, Pointer), new Expected("GFXZoom", 16, 8, 8),
            new Expected("GFXScroll", 24, 16, 8), new Expected("GFXAmplitude", 32, 24, 8), new Expected("ShowText", 40, 32, 4),
            new Expected("FontSize", 44, 36, 4), new Expected("FontColor", 48, 40, 4), new Expected("ShowGridLines", 52, 44, 4),
            new Expected("GradientGrid", 56, 48, 4), new Expected("SpectrumBackColor", 60, 52, 4),
            new Expected("CustomSampleRate", 64, 56, 4), new Expected("OnNeedFFTData", 72, 60, Pointer),
            new Expected("PanelColor", 80, 64, 4), new Expected("BackgroundColorText", 84, 68, 4),
            new Expected("GridColor", 88, 72, 4), new Expected("SpectrumColor", 92, 76, 4),
            new Expected("BorderStyle", 96, 80, 4), new Expected("BASSFFTFlag", 100, 84, 4) } },
        { typeof(Options), new[] {
            new Expected(null, 128, 128, 0),
            new Expected("Size", 0, 0, 4), new Expected("FrequencyScale", 4, 4, 4), new Expected("LowFrequency", 8, 8, 8),
            new Expected("HighFrequency", 16, 16, 8), new Expected("AttackMs", 24, 24, 8), new Expected("ReleaseMs", 32, 32, 8),
            new Expected("PeakHold", 40, 40, 4), new Expected("PeakColor", 44, 44, 4), new Expected("PeakHoldMs", 48, 48, 8),
            new Expected("PeakFallDbPerSecond", 56, 56, 8), new Expected("HistoryLines", 64, 64, 4),
            new Expected("Reserved", 68, 68, 4), new Expected("AmplitudeScale", 72, 72, 4), new Expected("Weighting", 76, 76, 4),
            new Expected("MinDb", 80, 80, 8), new Expected("MaxDb", 88, 88, 8), new Expected("LevelOffsetDb", 96, 96, 8),
            new Expected("BandsPerOctave", 104, 104, 4), new Expected("Reserved2", 108, 108, 4),
            new Expected("FrameRateLimit", 112, 112, 4), new Expected("VSync", 116, 116, 4),
            new Expected("IdleWhenSilent", 120, 120, 4), new Expected("Reserved3", 124, 124, 4) } },
        { typeof(SpectrumPoint), new[] {
            new Expected(null, 40, 40, 0),
            new Expected("FrequencyHz", 0, 0, 8), new Expected("LowHz", 8, 8, 8), new Expected("HighHz", 16, 16, 8),
            new Expected("LevelDb", 24, 24, 8), new Expected("PeakDb", 32, 32, 8) } },
    };

    // The library's exports by their undecorated names, with the 32-bit stdcall argument bytes.
    static readonly Dictionary<string, int> Exports = new Dictionary<string, int>
    {
        { "Tavorin_Create", 4 }, { "Tavorin_Free", 4 }, { "Tavorin_SetChannel", 12 }, { "Tavorin_GetChannel", 4 },
        { "Tavorin_ReAlign", 8 }, { "Tavorin_GetParams", 8 }, { "Tavorin_SetParams", 8 },
        { "Tavorin_ReInitialize", 4 }, { "Tavorin_GetOptions", 8 }, { "Tavorin_SetOptions", 8 },
        { "Tavorin_GetValueAt", 20 }, { "Tavorin_GetSpectrum", 12 },
    };

    // The header's constants.
    static readonly Dictionary<string, int> ConstantValues = new Dictionary<string, int>
    {
        { "ScaleLinear", 0 }, { "ScaleLogarithmic", 1 }, { "MaxHistoryLines", 128 }, { "AmplitudeLinear", 0 },
        { "AmplitudeDb", 1 }, { "WeightingNone", 0 }, { "WeightingA", 1 }, { "WeightingC", 2 },
        { "OptionsSize1_0", 72 }, { "OptionsSizeLevels", 112 }, { "OptionsSizePacing", 128 },
        { "True", -1 }, { "False", 0 },
    };

    // The header's names of the records and constants bound here under other names.
    static readonly Dictionary<string, Type> RecordNames = new Dictionary<string, Type>
    {
        { "t_Tavorin_CreateParams", typeof(CreateParams) }, { "t_Tavorin_Params", typeof(Params) },
        { "t_Tavorin_Options", typeof(Options) }, { "t_Tavorin_SpectrumPoint", typeof(SpectrumPoint) },
    };
    static readonly Dictionary<string, string> ConstantNames = new Dictionary<string, string>
    {
        { "TAVORIN_SCALE_LINEAR", "ScaleLinear" }, { "TAVORIN_SCALE_LOGARITHMIC", "ScaleLogarithmic" },
        { "TAVORIN_MAX_HISTORY_LINES", "MaxHistoryLines" }, { "TAVORIN_AMPLITUDE_LINEAR", "AmplitudeLinear" },
        { "TAVORIN_AMPLITUDE_DB", "AmplitudeDb" }, { "TAVORIN_WEIGHTING_NONE", "WeightingNone" },
        { "TAVORIN_WEIGHTING_A", "WeightingA" }, { "TAVORIN_WEIGHTING_C", "WeightingC" },
        { "TAVORIN_OPTIONS_SIZE_1_0", "OptionsSize1_0" }, { "TAVORIN_OPTIONS_SIZE_LEVELS", "OptionsSizeLevels" },
        { "TAVORIN_OPTIONS_SIZE_PACING", "OptionsSizePacing" },
    };

    class Case
    {
        public string Name;
        public List<string> Failures = new List<string>();
    }

    static readonly List<Case> Cases = new List<Case>();

    static void Check(Case c, bool holds, string what)
    {
        Console.WriteLine((holds ? "  ok   " : "  FAIL ") + c.Name + ": " + what);
        if (!holds)
            c.Failures.Add(what);
    }

    static void CheckRecord(Type type, Expected[] layout)
    {
        bool wide = IntPtr.Size == 8;
        var c = new Case { Name = type.Name };
        Cases.Add(c);
        int size = Marshal.SizeOf(type);
        int expectedSize = wide ? layout[0].Win64 : layout[0].Win32;
        Check(c, size == expectedSize, string.Format("Marshal.SizeOf = {0}, C has {1}", size, expectedSize));

        string[] declared = type.GetFields(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance)
            .Select(f => f.Name).ToArray();
        string[] written = layout.Skip(1).Select(e => e.Field).ToArray();
        Check(c, declared.SequenceEqual(written), string.Format("fields [{0}], C has [{1}]",
            string.Join(", ", declared), string.Join(", ", written)));
        foreach (Expected e in layout.Skip(1))
        {
            if (!declared.Contains(e.Field))
                continue;
            int offset = (int)Marshal.OffsetOf(type, e.Field);
            int expected = wide ? e.Win64 : e.Win32;
            Check(c, offset == expected, string.Format("{0} at {1}, C has {2}", e.Field, offset, expected));
            // The width too: a field one size too wide can still sit at every offset of one width.
            int bytes = Marshal.SizeOf(type.GetField(e.Field).FieldType);
            int expectedBytes = e.Bytes == Pointer ? IntPtr.Size : e.Bytes;
            Check(c, bytes == expectedBytes, string.Format("{0} takes {1} bytes, C has {2}", e.Field, bytes, expectedBytes));
        }
    }

    // Every import is stdcall with an exact, undecorated name; the callback type is stdcall; the
    // 32-bit argument bytes (4 per int, handle or pointer, 8 per double) match the export's.
    static void CheckExports()
    {
        var c = new Case { Name = "Exports" };
        Cases.Add(c);
        var imports = typeof(NativeMethods).GetMethods(BindingFlags.Public | BindingFlags.Static)
            .Where(m => m.Attributes.HasFlag(MethodAttributes.PinvokeImpl)).ToArray();
        var names = imports.Select(m => m.Name).OrderBy(n => n, StringComparer.Ordinal).ToArray();
        var wanted = Exports.Keys.OrderBy(n => n, StringComparer.Ordinal).ToArray();
        Check(c, names.SequenceEqual(wanted), string.Format("imports [{0}], exports [{1}]",
            string.Join(", ", names), string.Join(", ", wanted)));
        foreach (MethodInfo m in imports)
        {
            var import = (DllImportAttribute)Attribute.GetCustomAttribute(m, typeof(DllImportAttribute));
            if (import == null)
            {
                // Some runtimes keep the import only as metadata flags: read them from the method.
                Check(c, false, m.Name + ": no DllImport attribute readable");
                continue;
            }
            Check(c, import.Value == "Ondavix.dll", m.Name + " from " + import.Value);
            Check(c, import.CallingConvention == CallingConvention.StdCall, m.Name + " is " + import.CallingConvention);
            Check(c, import.ExactSpelling && (import.EntryPoint == null || import.EntryPoint == m.Name),
                m.Name + " resolved exactly by its own name");
            int bytes = m.GetParameters().Sum(p => ArgumentBytes32(p));
            int expected;
            if (Exports.TryGetValue(m.Name, out expected))
                Check(c, bytes == expected, string.Format("{0}@{1} in 32-bit, the export is @{2}", m.Name, bytes, expected));
        }
        var callback = (UnmanagedFunctionPointerAttribute)Attribute.GetCustomAttribute(typeof(OnNeedFFTData),
            typeof(UnmanagedFunctionPointerAttribute));
        Check(c, callback != null && callback.CallingConvention == CallingConvention.StdCall,
            "the frame callback is stdcall");
        Check(c, Options.Create().Size == 128, "Options.Create() fills Size with 128");
    }

    static void CheckConstants()
    {
        var c = new Case { Name = "Constants" };
        Cases.Add(c);
        var declared = typeof(Constants).GetFields(BindingFlags.Public | BindingFlags.Static)
            .ToDictionary(f => f.Name, f => (int)f.GetValue(null));
        Check(c, declared.Keys.OrderBy(n => n).SequenceEqual(ConstantValues.Keys.OrderBy(n => n)),
            "constants [" + string.Join(", ", declared.Keys) + "]");
        foreach (var constant in ConstantValues)
        {
            int value;
            if (declared.TryGetValue(constant.Key, out value))
                Check(c, value == constant.Value, string.Format("{0} = {1}, C has {2}", constant.Key, value, constant.Value));
        }
    }

    // The interface as released (tests/abi/interface.txt) against the numbers above: a record, field,
    // export or constant added there and not here, or written there with other numbers, fails, so
    // the binding follows every change of the C interface.
    static void CheckFrozenInterface(string path)
    {
        var c = new Case { Name = "FrozenInterface" };
        Cases.Add(c);
        if (!File.Exists(path))
        {
            Check(c, false, "no interface file at " + path);
            return;
        }
        int lines = 0;
        foreach (string line in File.ReadAllLines(path))
        {
            string[] words = line.Split(' ');
            if (line.StartsWith("#") || words.Length < 3)
                continue;
            lines++;
            Func<string, int> number = key => int.Parse(words.First(w => w.StartsWith(key + "=")).Substring(key.Length + 1));
            Type record = null;
            Expected[] layout = null;
            switch (words[0])
            {
                case "record":
                    bool known = RecordNames.TryGetValue(words[1], out record) && Layouts.TryGetValue(record, out layout);
                    Check(c, known && layout[0].Win64 == number("win64") && layout[0].Win32 == number("win32"),
                        line + (known ? string.Format(" (here {0} / {1})", layout[0].Win64, layout[0].Win32) : " (not bound)"));
                    break;
                case "field":
                    string[] parts = words[1].Split('.');
                    Expected field = default(Expected);
                    bool bound = RecordNames.TryGetValue(parts[0], out record) && Layouts.TryGetValue(record, out layout) &&
                        layout.Any(e => e.Field == parts[1]);
                    if (bound)
                        field = Layouts[record].First(e => e.Field == parts[1]);
                    Check(c, bound && field.Win64 == number("win64") && field.Win32 == number("win32"),
                        line + (bound ? string.Format(" (here {0} / {1})", field.Win64, field.Win32) : " (not bound)"));
                    break;
                case "export":
                    int bytes;
                    string decorated = words[2].Substring("win32=".Length);
                    bool exported = Exports.TryGetValue(words[1], out bytes);
                    Check(c, exported && decorated == words[1] + "@" + bytes,
                        line + (exported ? " (here @" + bytes + ")" : " (not bound)"));
                    break;
                case "constant":
                    string name;
                    int value;
                    bool named = ConstantNames.TryGetValue(words[1], out name) && ConstantValues.TryGetValue(name, out value);
                    Check(c, named && ConstantValues[name] == number("value"), line + (named ? "" : " (not bound)"));
                    break;
                default:
                    Check(c, false, "a line of a kind this check does not know: " + line);
                    break;
            }
        }
        Check(c, lines > 0, "the interface file lists nothing");
    }

    // Bytes one argument takes on the 32-bit stack: doubles 8, everything else passed here (ints,
    // handles, pointers, ref/out records and arrays) 4.
    static int ArgumentBytes32(ParameterInfo p)
    {
        return p.ParameterType == typeof(double) ? 8 : 4;
    }

    static string Xml(string s)
    {
        return s.Replace("&", "&amp;").Replace("<", "&lt;").Replace(">", "&gt;").Replace("\"", "&quot;");
    }

    // GTEST_OUTPUT=xml:FOLDER/ names a folder for PROGRAM.xml, xml:FILE the file itself.
    static void WriteReport(string program)
    {
        string setting = Environment.GetEnvironmentVariable("GTEST_OUTPUT") ?? "";
        if (!setting.StartsWith("xml:"))
            return;
        string target = setting.Substring(4);
        if (target.Length == 0 || target.EndsWith("/") || target.EndsWith("\\"))
            target += program + ".xml";
        string folder = Path.GetDirectoryName(target);
        if (!string.IsNullOrEmpty(folder))
            Directory.CreateDirectory(folder);
        int failed = Cases.Count(c => c.Failures.Count > 0);
        using (var w = new StreamWriter(target))
        {
            w.WriteLine("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
            w.WriteLine("<testsuites tests=\"{0}\" failures=\"{1}\" disabled=\"0\" errors=\"0\" name=\"AllTests\">",
                Cases.Count, failed);
            w.WriteLine("  <testsuite name=\"CSharpLayout\" tests=\"{0}\" failures=\"{1}\" disabled=\"0\" errors=\"0\">",
                Cases.Count, failed);
            foreach (Case c in Cases)
            {
                if (c.Failures.Count == 0)
                    w.WriteLine("    <testcase name=\"{0}\" classname=\"CSharpLayout\" status=\"run\" result=\"completed\"/>",
                        Xml(c.Name));
                else
                    w.WriteLine("    <testcase name=\"{0}\" classname=\"CSharpLayout\" status=\"run\" result=\"completed\">" +
                        "<failure message=\"{1}\"/></testcase>", Xml(c.Name), Xml(string.Join("; ", c.Failures)));
            }
            w.WriteLine("  </testsuite>");
            w.WriteLine("</testsuites>");
        }
    }

    // The argument: the path of tests/abi/interface.txt.
    static int Main(string[] args)
    {
        Console.WriteLine("C# binding layout, {0}-bit process", IntPtr.Size * 8);
        foreach (var record in Layouts)
            CheckRecord(record.Key, record.Value);
        CheckExports();
        CheckConstants();
        CheckFrozenInterface(args.Length > 0 ? args[0] : "tests/abi/interface.txt");
        foreach (Case c in Cases)
            Console.WriteLine("{0} CSharpLayout.{1}", c.Failures.Count == 0 ? "[       OK ]" : "[  FAILED  ]", c.Name);
        WriteReport(Path.GetFileNameWithoutExtension(Assembly.GetExecutingAssembly().Location));
        int failedCount = Cases.Count(c => c.Failures.Count > 0);
        Console.WriteLine("[==========] {0} cases, {1} failed", Cases.Count, failedCount);
        return failedCount == 0 ? 0 : 1;
    }
}
