/* A LADSPA plug-in for the tests: halves the signal for its first second, then gives NaN. */
#include <ladspa.h>

#include <math.h>
#include <stdlib.h>

/* The host takes the descriptor for index 0, creates an instance that remembers the sample rate,
   connects two buffers and calls Run, which counts samples in `done` across calls, so the change
   to NaN falls on the same sample however the signal is cut into blocks. */
typedef struct {
    LADSPA_Data* in;
    LADSPA_Data* out;
    unsigned long rate;
    unsigned long done;
} Halver;

static LADSPA_Handle Instantiate(const LADSPA_Descriptor* d, unsigned long rate)
{
    (void)d;
    /* Zeroed memory starts `done` at 0; when the allocation fails the host gets a null handle. */
    Halver* h = calloc(1, sizeof(Halver));
    if (h) h->rate = rate;
    return h;
}

static void Connect(LADSPA_Handle handle, unsigned long port, LADSPA_Data* data)
{
    Halver* h = handle;
    if (port == 0)
        h->in = data;
    else
        h->out = data;
}

static void Run(LADSPA_Handle handle, unsigned long n)
{
    Halver* h = handle;
    /* At 44100 Hz samples 0 to 44099 are halved and sample 44100 is the first NaN. */
    for (unsigned long i = 0; i < n; ++i, ++h->done) h->out[i] = h->done < h->rate ? h->in[i] * 0.5f : NAN;
}

static void Cleanup(LADSPA_Handle handle) { free(handle); }

static const LADSPA_PortDescriptor kPorts[2] = {LADSPA_PORT_INPUT | LADSPA_PORT_AUDIO,
                                                LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO};
static const char* const kNames[2] = {"Input", "Output"};
static const LADSPA_PortRangeHint kHints[2] = {{0, 0, 0}, {0, 0, 0}};

static const LADSPA_Descriptor kDescriptor = {
    9901,
    "halver_then_nan",
    0,
    "Halver that fails after a second",
    "Chimesmith tests",
    "None",
    2,
    kPorts,
    kNames,
    kHints,
    NULL,
    Instantiate,
    Connect,
    NULL,
    Run,
    NULL,
    NULL,
    NULL,
    Cleanup,
};

const LADSPA_Descriptor* ladspa_descriptor(unsigned long index) { return index == 0 ? &kDescriptor : NULL; }
