/* A software mixer as an ALSA control plugin ("ctl_type.chimetest"), so that the device tests
 * have a mixer to drive through alsa-lib's simple mixer. The values live in the loaded library,
 * shared by every open handle; a change made through one handle is announced to the others as
 * a value event, as a sound card's driver does. */
#include <alsa/asoundlib.h>
#include <alsa/control_external.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <unistd.h>

/* Keeps a table of mixer controls in memory and serves it to alsa-lib through the callbacks of an
   external control plugin. Opening creates a Handle and puts it in a list; each handle works on
   the same table, so a value written through one is read through the others. A write that changes
   something flags the control in the other subscribed handles and wakes their poll descriptors,
   after which alsa-lib collects the events through ReadEvent. Closing takes the handle out of the
   list again. */
typedef struct {
    const char* name;
    int isSwitch;
    int count;
    long min, max;
    long value[2];
} TestControl;

/* The index in this table is the key that alsa-lib hands back to the callbacks. The names matter
   as well: the simple mixer joins controls by them, so "Master Playback Volume" and "Master
   Playback Switch" become one element, "Master". */
static TestControl g_controls[] = {
    {"Master Playback Volume", 0, 2, 0, 87, {60, 60}},
    {"Master Playback Switch", 1, 2, 0, 1, {1, 1}},
    {"Master Loudness Playback Switch", 1, 1, 0, 1, {0, 0}},
    {"PCM Playback Volume", 0, 2, 0, 255, {200, 200}},
    {"Capture Volume", 0, 2, 0, 63, {40, 40}},
    {"Capture Switch", 1, 2, 0, 1, {1, 1}},
    {"Mic Capture Volume", 0, 1, 0, 31, {10, 10}},
    {"Mic Capture Switch", 1, 1, 0, 1, {0, 0}},
    {"Mic Boost Capture Volume", 0, 1, 0, 3, {0, 0}},
    {"Mic Auto Gain Capture Switch", 1, 1, 0, 1, {0, 0}},
};
#define CONTROL_COUNT ((int)(sizeof g_controls / sizeof g_controls[0]))

/* One open handle: its pending value events (a flag per control) and the descriptor it polls. */
typedef struct Handle {
    snd_ctl_ext_t ext;
    int subscribed;
    /* A flag and not a counter: several changes of one control before the next read arrive as a
       single event. */
    unsigned char pending[CONTROL_COUNT];
    struct Handle* next;
} Handle;
static Handle* g_handles;

/* Sets the flag before signalling, so that a woken reader finds it. The writing handle is left
   out, as it learns of the change from the return value of its own call. */
static void Announce(const Handle* from, int key)
{
    for (Handle* h = g_handles; h; h = h->next) {
        if (h == from || !h->subscribed) continue;
        h->pending[key] = 1;
        uint64_t one = 1;
        /* A failed write can be ignored: it means the counter is full, and then the descriptor is
           readable already. */
        if (write(h->ext.poll_fd, &one, sizeof one) < 0) { /* the descriptor is non-blocking */
        }
    }
}

static int ElemCount(snd_ctl_ext_t* ext)
{
    (void)ext;
    return CONTROL_COUNT;
}

static int ElemList(snd_ctl_ext_t* ext, unsigned int offset, snd_ctl_elem_id_t* id)
{
    (void)ext;
    if (offset >= (unsigned int)CONTROL_COUNT) return -EINVAL;
    snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_MIXER);
    snd_ctl_elem_id_set_name(id, g_controls[offset].name);
    return 0;
}

/* Matches by name alone, which works as long as the names in the table are unique. */
static snd_ctl_ext_key_t FindElem(snd_ctl_ext_t* ext, const snd_ctl_elem_id_t* id)
{
    (void)ext;
    const char* name = snd_ctl_elem_id_get_name(id);
    for (int i = 0; i < CONTROL_COUNT; ++i)
        if (strcmp(name, g_controls[i].name) == 0) return (snd_ctl_ext_key_t)i;
    return SND_CTL_EXT_KEY_NOT_FOUND;
}

static int GetAttribute(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, int* type, unsigned int* acc, unsigned int* count)
{
    (void)ext;
    *type = g_controls[key].isSwitch ? SND_CTL_ELEM_TYPE_BOOLEAN : SND_CTL_ELEM_TYPE_INTEGER;
    *acc = SND_CTL_EXT_ACCESS_READWRITE;
    *count = (unsigned int)g_controls[key].count;
    return 0;
}

static int GetIntegerInfo(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* imin, long* imax, long* istep)
{
    (void)ext;
    *imin = g_controls[key].min;
    *imax = g_controls[key].max;
    *istep = 0;
    return 0;
}

static int ReadInteger(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value)
{
    (void)ext;
    for (int i = 0; i < g_controls[key].count; ++i) value[i] = g_controls[key].value[i];
    return 0;
}

/* Clamps each channel to the control's range, so 300 written to "Master Playback Volume" is stored
   as 87. Returns 1 if at least one stored value differs from before and 0 otherwise, and in the
   second case nobody is notified. */
static int WriteInteger(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value)
{
    /* A card that refuses changes, for the tests of the failure path. */
    if (getenv("CHIMETEST_MIXER_REFUSES")) return -EPERM;
    int changed = 0;
    for (int i = 0; i < g_controls[key].count; ++i) {
        long v = value[i] < g_controls[key].min   ? g_controls[key].min
                 : value[i] > g_controls[key].max ? g_controls[key].max
                                                  : value[i];
        if (g_controls[key].value[i] != v) changed = 1;
        g_controls[key].value[i] = v;
    }
    if (changed) Announce((Handle*)ext->private_data, (int)key);
    return changed;
}

static void SubscribeEvents(snd_ctl_ext_t* ext, int subscribe) { ((Handle*)ext->private_data)->subscribed = subscribe; }

/* Hands out one event per call, lowest index first, until no flag is left. Only then is the
   descriptor read, which sets its counter back to zero and ends the wake-up. With controls 0 and 3
   flagged, two calls return 1 and the third drains the descriptor and returns -EAGAIN. */
static int ReadEvent(snd_ctl_ext_t* ext, snd_ctl_elem_id_t* id, unsigned int* mask)
{
    Handle* h = (Handle*)ext->private_data;
    for (int i = 0; i < CONTROL_COUNT; ++i) {
        if (!h->pending[i]) continue;
        h->pending[i] = 0;
        snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_MIXER);
        snd_ctl_elem_id_set_name(id, g_controls[i].name);
        *mask = SND_CTL_EVENT_MASK_VALUE;
        return 1;
    }
    uint64_t count;
    if (read(ext->poll_fd, &count, sizeof count) < 0) { /* nothing was signalled */
    }
    return -EAGAIN;
}

/* The handle must leave the list before it is freed, or the next Announce would follow a dangling
   pointer. */
static void Close(snd_ctl_ext_t* ext)
{
    Handle* h = (Handle*)ext->private_data;
    /* Walking the links instead of the handles lets the first entry be removed like any other. */
    for (Handle** p = &g_handles; *p; p = &(*p)->next) {
        if (*p == h) {
            *p = h->next;
            break;
        }
    }
    close(ext->poll_fd);
    free(h);
}

static const snd_ctl_ext_callback_t g_callbacks = {
    .close = Close,
    .elem_count = ElemCount,
    .elem_list = ElemList,
    .find_elem = FindElem,
    .get_attribute = GetAttribute,
    .get_integer_info = GetIntegerInfo,
    .read_integer = ReadInteger,
    .write_integer = WriteInteger,
    .subscribe_events = SubscribeEvents,
    .read_event = ReadEvent,
};

SND_CTL_PLUGIN_DEFINE_FUNC(chimetest)
{
    (void)root;
    (void)conf;
    /* Zeroed memory means no pending events and no subscription at the start. */
    Handle* h = calloc(1, sizeof *h);
    if (!h) return -ENOMEM;
    snd_ctl_ext_t* ext = &h->ext;
    ext->private_data = h;
    ext->version = SND_CTL_EXT_VERSION;
    ext->card_idx = 0;
    strcpy(ext->id, "Chimetest");
    strcpy(ext->driver, "chimetest");
    strcpy(ext->name, "Test mixer");
    strcpy(ext->longname, "Test mixer");
    strcpy(ext->mixername, "Test mixer");
    /* Non-blocking, so that ReadEvent returns at once when nothing was signalled. */
    ext->poll_fd = eventfd(0, EFD_NONBLOCK);
    ext->callback = &g_callbacks;
    int err = snd_ctl_ext_create(ext, name, mode);
    /* The handle is not in the list yet, so releasing the descriptor and the memory undoes
       everything done so far. */
    if (err < 0) {
        close(ext->poll_fd);
        free(h);
        return err;
    }
    h->next = g_handles;
    g_handles = h;
    *handlep = ext->handle;
    return 0;
}
/* Exports the version symbol that alsa-lib looks for when it loads the open function of a plugin. */
SND_CTL_PLUGIN_SYMBOL(chimetest);
