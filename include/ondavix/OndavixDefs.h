/*
 * OndavixDefs.h - the C interface of Ondavix.dll, shared by hosts and the library.
 *
 * A host creates a 3D spectrum view inside one of its windows, binds it to a
 * BASS channel (or feeds FFT frames through a callback), tunes it through one
 * parameter record and frees it again. Eight functions, all exported by their
 * undecorated names, stdcall in 32-bit processes:
 *
 *   Tavorin_Create        create a view filling ParentWindow's client area
 *   Tavorin_Free          stop and destroy a view
 *   Tavorin_SetChannel    bind a BASS channel (or WASAPI device) to a view
 *   Tavorin_GetChannel    the bound channel, 0 for none
 *   Tavorin_ReAlign       re-fit the view to a new client size of its host
 *   Tavorin_GetParams     read the whole parameter record
 *   Tavorin_SetParams     apply the whole parameter record
 *   Tavorin_ReInitialize  rebuild the renderer (colours, grid style, font)
 *
 * Four more functions extend the view beyond the parameter record (see
 * t_Tavorin_Options below): Tavorin_GetOptions, Tavorin_SetOptions,
 * Tavorin_GetValueAt and Tavorin_GetSpectrum. A view whose options keep their defaults draws exactly
 * what it drew without them.
 *
 * Every function returns -1 for success and 0 for failure (the view handle or
 * NULL from Tavorin_Create). A NULL view handle is always safe and gives 0.
 * No exception and no error text crosses this boundary.
 *
 * The usual pattern for settings: Tavorin_GetParams, change a few fields,
 * Tavorin_SetParams, and Tavorin_ReInitialize when colours, the grid variant
 * or the font changed.
 *
 * Booleans in the records are 32-bit: written as 0 or -1, read as zero or not.
 * ARGB colours are 0xAARRGGBB; window colours are 0x00BBGGRR or a system
 * colour constant 0xFF0000nn.
 *
 * Run-time binding for hosts that load the DLL by name: define
 * ONDAVIX_HOST_BINDING before including this header in exactly one C or C++
 * file of the host to get LoadOndavix() and UnloadOndavix() (see the end).
 */
#ifndef ONDAVIX_ONDAVIXDEFS_H
#define ONDAVIX_ONDAVIXDEFS_H

#include <stdint.h>

#ifdef _WIN32
#  include <windows.h>
#  define ONDAVIX_CALL __stdcall
typedef HWND t_Tavorin_WindowHandle;
#else
/* Only the portable core is built off Windows; it needs the layouts, not the calls. */
#  define ONDAVIX_CALL
typedef void *t_Tavorin_WindowHandle;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque view handle: the address of a view, owned by the host from
 * Tavorin_Create to Tavorin_Free. */
typedef void *t_Tavorin_Display;

/* Supplies one FFT magnitude frame: write ValuesCount floats (index 0 = the
 * lowest frequency) into Data and return non-zero, or return 0 when no frame
 * is available (the view then keeps its previous line). Called on the view's
 * render thread while the view holds its render lock, and once on the host's
 * thread whenever the view (re)builds its renderer. */
typedef int32_t (ONDAVIX_CALL *t_Tavorin_OnNeedFFTData)(t_Tavorin_Display Display, float *Data,
                                                        int32_t ValuesCount);

/* Read once by Tavorin_Create; zero-fill it before setting the fields. */
typedef struct t_Tavorin_CreateParams {
    t_Tavorin_WindowHandle ParentWindow; /* host window; the view fills its client area */
    uint32_t Antialiasing;               /* multisample count for Direct3D, usually 4 */
} t_Tavorin_CreateParams;

typedef struct t_Tavorin_Params {
    void *Device;              /* out: ID3D11Device of the view, no reference given */
    void *DeviceContext;       /* out: its immediate ID3D11DeviceContext */
    double GFXZoom;            /* 1.0 shows the whole band */
    double GFXScroll;          /* 0.0 low end .. 1.0 high end of the zoomed band */
    double GFXAmplitude;       /* vertical scale */
    int32_t ShowText;          /* captions around the 3D area (next layout) */
    int32_t FontSize;          /* caption font size in points; <= 0 keeps it */
    uint32_t FontColor;        /* caption font colour, window colour */
    int32_t ShowGridLines;     /* stored and reported */
    int32_t GradientGrid;      /* gradient grid instead of the plain one (next init) */
    uint32_t SpectrumBackColor;/* ARGB clear colour */
    int32_t CustomSampleRate;  /* Hz for the frequency captions; 0 = the channel's */
    t_Tavorin_OnNeedFFTData OnNeedFFTData; /* frame source instead of a channel, or NULL */
    uint32_t PanelColor;       /* colour of the view panel (window colour) */
    uint32_t BackgroundColorText; /* colour behind the captions (next init) */
    uint32_t GridColor;        /* ARGB colour of the gradient grid (next init) */
    uint32_t SpectrumColor;    /* 0 yellow-red, 1 blue-red; low 8 bits stored */
    int32_t BorderStyle;       /* 0 lowered bevel, 1 none; other values ignored */
    uint32_t BASSFFTFlag;      /* BASS_DATA_FFT256 (0x80000000) .. FFT32768 (0x80000007); 0 keeps */
} t_Tavorin_Params;

/* Options beyond the parameter record. Size comes first and names the layout the
 * host was built with: set it to sizeof(t_Tavorin_Options) before Tavorin_GetOptions
 * or Tavorin_SetOptions. The library knows three layouts, each a prefix of the next:
 * 72 bytes (1.0, up to Reserved), 112 (the levels, up to Reserved2) and 128 (the
 * pacing, up to Reserved3). Get writes only the fields the size covers; Set leaves
 * the fields beyond it as they are. Any other size fails with 0 and changes nothing.
 * Later versions only add fields at the end. The usual pattern is the record's: get,
 * change a few fields, set. Tavorin_SetOptions checks every field first and applies
 * all or nothing; it takes effect from the next frame. */
#define TAVORIN_SCALE_LINEAR 0
#define TAVORIN_SCALE_LOGARITHMIC 1
#define TAVORIN_MAX_HISTORY_LINES 128
#define TAVORIN_AMPLITUDE_LINEAR 0
#define TAVORIN_AMPLITUDE_DB 1
#define TAVORIN_WEIGHTING_NONE 0
#define TAVORIN_WEIGHTING_A 1
#define TAVORIN_WEIGHTING_C 2
#define TAVORIN_OPTIONS_SIZE_1_0 72
#define TAVORIN_OPTIONS_SIZE_LEVELS 112
#define TAVORIN_OPTIONS_SIZE_PACING 128

typedef struct t_Tavorin_Options {
    uint32_t Size;             /* sizeof(t_Tavorin_Options) */
    int32_t FrequencyScale;    /* TAVORIN_SCALE_LINEAR (default) or _LOGARITHMIC */
    double LowFrequency;       /* Hz, left end of the logarithmic scale; default 20, > 0 */
    double HighFrequency;      /* Hz, right end; 0 (default) = half the sample rate */
    double AttackMs;           /* smoothing of rising values, ms; 0 (default) = none */
    double ReleaseMs;          /* smoothing of falling values, ms; 0 (default) = none */
    int32_t PeakHold;          /* boolean: a second line of recent maxima; default off */
    uint32_t PeakColor;        /* ARGB colour of that line; default 0xFFFFFFFF */
    double PeakHoldMs;         /* how long a maximum stays before it falls; default 1000 */
    double PeakFallDbPerSecond;/* how fast it falls then; default 20 */
    int32_t HistoryLines;      /* earlier lines drawn behind the newest, 0 (default) .. 128 */
    int32_t Reserved;          /* 0 */
    /* From here on, a 112-byte record */
    int32_t AmplitudeScale;    /* TAVORIN_AMPLITUDE_LINEAR (default) or _DB */
    int32_t Weighting;         /* TAVORIN_WEIGHTING_NONE (default), _A or _C */
    double MinDb;              /* dB at the base line in dB scale; default -90, < MaxDb */
    double MaxDb;              /* dB at the top of the grid; default 0 */
    double LevelOffsetDb;      /* added to every level (calibration); default 0 */
    int32_t BandsPerOctave;    /* 0 (default: the line), 1, 3, 6, 12 or 24 */
    int32_t Reserved2;         /* 0 */
    /* From here on, a 128-byte record */
    int32_t FrameRateLimit;    /* frames per second; 0 (default) = a frame, then 10 ms */
    int32_t VSync;             /* boolean: present on the display's refresh; default off */
    int32_t IdleWhenSilent;    /* boolean: stop presenting while the line stays the same */
    int32_t Reserved3;         /* 0 */
} t_Tavorin_Options;

/* One point of the spectrum a view drew (Tavorin_GetSpectrum): a bin of the line or a band, its
 * frequency and edges in Hz, its level and held peak in dB as the view drew them (after weighting,
 * smoothing and the level offset; -200 for silence). 0 dB is a value of 1.0 as the source delivers
 * it. Without peak hold PeakDb is the level. */
typedef struct t_Tavorin_SpectrumPoint {
    double FrequencyHz;        /* the bin's frequency, or the band's exact mid-band frequency */
    double LowHz;              /* lower edge of the bin or band */
    double HighHz;             /* upper edge */
    double LevelDb;
    double PeakDb;
} t_Tavorin_SpectrumPoint;

#ifdef _WIN32
t_Tavorin_Display ONDAVIX_CALL Tavorin_Create(const t_Tavorin_CreateParams *Params);
int32_t ONDAVIX_CALL Tavorin_Free(t_Tavorin_Display Display);
int32_t ONDAVIX_CALL Tavorin_SetChannel(t_Tavorin_Display Display, uint32_t Channel,
                                        int32_t WASAPIOutputDevice);
uint32_t ONDAVIX_CALL Tavorin_GetChannel(t_Tavorin_Display Display);
int32_t ONDAVIX_CALL Tavorin_ReAlign(t_Tavorin_Display Display, HWND ParentWindow);
int32_t ONDAVIX_CALL Tavorin_GetParams(t_Tavorin_Display Display, t_Tavorin_Params *Params);
int32_t ONDAVIX_CALL Tavorin_SetParams(t_Tavorin_Display Display, const t_Tavorin_Params *Params);
int32_t ONDAVIX_CALL Tavorin_ReInitialize(t_Tavorin_Display Display);
int32_t ONDAVIX_CALL Tavorin_GetOptions(t_Tavorin_Display Display, t_Tavorin_Options *Options);
int32_t ONDAVIX_CALL Tavorin_SetOptions(t_Tavorin_Display Display, const t_Tavorin_Options *Options);
/* The line under a point given in the client coordinates of the view's host window
 * (ParentWindow): the loudest line value its pixel column shows (the nearest one when
 * zoomed in further than a value per column), its frequency in Hz and its level in dB
 * (20 log10 of the value as drawn, after smoothing; -200 for silence and below).
 * 0, with both outputs untouched, for a point outside the 3D area or beside the
 * line, or before the view has drawn a line. */
int32_t ONDAVIX_CALL Tavorin_GetValueAt(t_Tavorin_Display Display, int32_t X, int32_t Y,
                                        double *FrequencyHz, double *LevelDb);

/* Copies the newest drawn frame's points, lowest frequency first: one per bin the line draws, or one
 * per band. Returns how many were written (at most Capacity); with Points NULL, how many there are.
 * 0 before the first frame, for an unknown view, or for Capacity <= 0 with Points not NULL. */
int32_t ONDAVIX_CALL Tavorin_GetSpectrum(t_Tavorin_Display Display, t_Tavorin_SpectrumPoint *Points,
                                         int32_t Capacity);

typedef t_Tavorin_Display(ONDAVIX_CALL *t_Tavorin_Create)(const t_Tavorin_CreateParams *);
typedef int32_t(ONDAVIX_CALL *t_Tavorin_Free)(t_Tavorin_Display);
typedef int32_t(ONDAVIX_CALL *t_Tavorin_SetChannel)(t_Tavorin_Display, uint32_t, int32_t);
typedef uint32_t(ONDAVIX_CALL *t_Tavorin_GetChannel)(t_Tavorin_Display);
typedef int32_t(ONDAVIX_CALL *t_Tavorin_ReAlign)(t_Tavorin_Display, HWND);
typedef int32_t(ONDAVIX_CALL *t_Tavorin_GetParams)(t_Tavorin_Display, t_Tavorin_Params *);
typedef int32_t(ONDAVIX_CALL *t_Tavorin_SetParams)(t_Tavorin_Display, const t_Tavorin_Params *);
typedef int32_t(ONDAVIX_CALL *t_Tavorin_ReInitialize)(t_Tavorin_Display);
typedef int32_t(ONDAVIX_CALL *t_Tavorin_GetOptions)(t_Tavorin_Display, t_Tavorin_Options *);
typedef int32_t(ONDAVIX_CALL *t_Tavorin_SetOptions)(t_Tavorin_Display, const t_Tavorin_Options *);
typedef int32_t(ONDAVIX_CALL *t_Tavorin_GetValueAt)(t_Tavorin_Display, int32_t, int32_t, double *, double *);
typedef int32_t(ONDAVIX_CALL *t_Tavorin_GetSpectrum)(t_Tavorin_Display, t_Tavorin_SpectrumPoint *, int32_t);
#endif

#ifdef __cplusplus
} /* extern "C" */
#endif

/* The layouts are a binary contract between separately built hosts and the
 * library: check every offset at both pointer widths. */
#ifdef __cplusplus
#  include <cstddef>
#else
#  include <stddef.h>
#endif
#if defined(__cplusplus) && (__cplusplus >= 201103L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201103L))
#  define ONDAVIX_LAYOUT_CHECK(cond, what) static_assert(cond, what)
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#  define ONDAVIX_LAYOUT_CHECK(cond, what) _Static_assert(cond, what)
#else
/* C89, C99 and C++98 have no static assertion: an array of negative size stops the build. */
#  define ONDAVIX_LAYOUT_JOIN2(a, b) a##b
#  define ONDAVIX_LAYOUT_JOIN(a, b) ONDAVIX_LAYOUT_JOIN2(a, b)
#  define ONDAVIX_LAYOUT_CHECK(cond, what) \
     typedef char ONDAVIX_LAYOUT_JOIN(ondavix_layout_check_, __LINE__)[(cond) ? 1 : -1]
#endif

/* The pointer width from the compilers' own macros: C++98's <stdint.h> has no UINTPTR_MAX unless
 * the host asked for the limit macros before including it. */
/* No pointers: one layout at both widths (doubles 8-aligned, as both compilers lay them out). */
ONDAVIX_LAYOUT_CHECK(sizeof(t_Tavorin_Options) == TAVORIN_OPTIONS_SIZE_PACING, "options record: 128 bytes");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, FrequencyScale) == 4, "FrequencyScale");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, LowFrequency) == 8, "LowFrequency");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, HighFrequency) == 16, "HighFrequency");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, AttackMs) == 24, "AttackMs");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, ReleaseMs) == 32, "ReleaseMs");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, PeakHold) == 40, "PeakHold");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, PeakColor) == 44, "PeakColor");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, PeakHoldMs) == 48, "PeakHoldMs");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, PeakFallDbPerSecond) == 56, "PeakFallDbPerSecond");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, HistoryLines) == 64, "HistoryLines");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, Reserved) == 68, "Reserved");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, AmplitudeScale) == TAVORIN_OPTIONS_SIZE_1_0, "AmplitudeScale");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, Weighting) == 76, "Weighting");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, MinDb) == 80, "MinDb");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, MaxDb) == 88, "MaxDb");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, LevelOffsetDb) == 96, "LevelOffsetDb");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, BandsPerOctave) == 104, "BandsPerOctave");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, Reserved2) == 108, "Reserved2");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, FrameRateLimit) == TAVORIN_OPTIONS_SIZE_LEVELS, "FrameRateLimit");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, VSync) == 116, "VSync");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, IdleWhenSilent) == 120, "IdleWhenSilent");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Options, Reserved3) == 124, "Reserved3");
ONDAVIX_LAYOUT_CHECK(sizeof(t_Tavorin_SpectrumPoint) == 40, "spectrum point: 40 bytes");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_SpectrumPoint, LowHz) == 8, "LowHz");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_SpectrumPoint, HighHz) == 16, "HighHz");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_SpectrumPoint, LevelDb) == 24, "LevelDb");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_SpectrumPoint, PeakDb) == 32, "PeakDb");

#if !defined(_WIN64) && !defined(__LP64__) && !defined(_LP64)
ONDAVIX_LAYOUT_CHECK(sizeof(t_Tavorin_CreateParams) == 8, "create record: 8 bytes");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_CreateParams, Antialiasing) == 4, "Antialiasing");
ONDAVIX_LAYOUT_CHECK(sizeof(t_Tavorin_Params) == 88, "parameter record: 88 bytes");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, DeviceContext) == 4, "DeviceContext");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, GFXZoom) == 8, "GFXZoom");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, GFXScroll) == 16, "GFXScroll");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, GFXAmplitude) == 24, "GFXAmplitude");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, ShowText) == 32, "ShowText");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, FontSize) == 36, "FontSize");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, FontColor) == 40, "FontColor");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, ShowGridLines) == 44, "ShowGridLines");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, GradientGrid) == 48, "GradientGrid");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, SpectrumBackColor) == 52, "SpectrumBackColor");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, CustomSampleRate) == 56, "CustomSampleRate");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, OnNeedFFTData) == 60, "OnNeedFFTData");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, PanelColor) == 64, "PanelColor");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, BackgroundColorText) == 68, "BackgroundColorText");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, GridColor) == 72, "GridColor");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, SpectrumColor) == 76, "SpectrumColor");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, BorderStyle) == 80, "BorderStyle");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, BASSFFTFlag) == 84, "BASSFFTFlag");
#else
ONDAVIX_LAYOUT_CHECK(sizeof(t_Tavorin_CreateParams) == 16, "create record: 16 bytes");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_CreateParams, Antialiasing) == 8, "Antialiasing");
ONDAVIX_LAYOUT_CHECK(sizeof(t_Tavorin_Params) == 104, "parameter record: 104 bytes");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, DeviceContext) == 8, "DeviceContext");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, GFXZoom) == 16, "GFXZoom");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, GFXScroll) == 24, "GFXScroll");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, GFXAmplitude) == 32, "GFXAmplitude");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, ShowText) == 40, "ShowText");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, FontSize) == 44, "FontSize");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, FontColor) == 48, "FontColor");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, ShowGridLines) == 52, "ShowGridLines");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, GradientGrid) == 56, "GradientGrid");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, SpectrumBackColor) == 60, "SpectrumBackColor");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, CustomSampleRate) == 64, "CustomSampleRate");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, OnNeedFFTData) == 72, "OnNeedFFTData");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, PanelColor) == 80, "PanelColor");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, BackgroundColorText) == 84, "BackgroundColorText");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, GridColor) == 88, "GridColor");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, SpectrumColor) == 92, "SpectrumColor");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, BorderStyle) == 96, "BorderStyle");
ONDAVIX_LAYOUT_CHECK(offsetof(t_Tavorin_Params, BASSFFTFlag) == 100, "BASSFFTFlag");
#endif

#undef ONDAVIX_LAYOUT_CHECK
#undef ONDAVIX_LAYOUT_JOIN
#undef ONDAVIX_LAYOUT_JOIN2

/* Run-time binding for hosts (LoadOndavix, UnloadOndavix, the eight slots): the one host
 * file that defines ONDAVIX_HOST_BINDING gets the definitions; other host files include
 * ondavix/OndavixBinding.h for the declarations. */
#if defined(_WIN32) && defined(ONDAVIX_HOST_BINDING)
#  include "ondavix/OndavixBinding.h"
#endif

#endif /* ONDAVIX_ONDAVIXDEFS_H */
