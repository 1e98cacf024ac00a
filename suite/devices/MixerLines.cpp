/*
 * Maps the raw ranges of ALSA mixer elements onto the component's volume, balance and switch
 * scales, and back. The constructor sorts the elements into lines and their advanced controls.
 * Later calls first take in pending mixer events, then work on the element. For a line's level,
 * SyncLevel compares the hardware with the raw values remembered by WriteLevel and recomputes the
 * cached pair only if they differ. Line and index arguments are used unchecked, so callers test
 * them with Valid and ValidAdvanced first.
 */
#include "suite/devices/MixerLines.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>

#include "suite/devices/SoundLibraryMessages.h"

namespace suitedevices {
namespace {

constexpr snd_mixer_selem_channel_id_t kLeft = SND_MIXER_SCHN_FRONT_LEFT;
constexpr snd_mixer_selem_channel_id_t kRight = SND_MIXER_SCHN_FRONT_RIGHT;

// Takes 64 bits so that a rounded result is clamped before it is narrowed.
int32_t ClampVolume(int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, 65535)); }
int32_t ClampBalance(int64_t b) { return int32_t(std::clamp<int64_t>(b, 0, 100)); }

bool StartsWithWord(const std::string& name, const std::string& prefix)
{
    // Requires at least one character after the blank: "Mic Boost" matches "Mic", while "Mic" and
    // "Microphone" do not.
    return name.size() > prefix.size() + 1 && name.compare(0, prefix.size(), prefix) == 0 && name[prefix.size()] == ' ';
}

}  // namespace

// Works in two passes, because an element may be listed before the one whose name it extends. The
// first pass makes the lines, the second attaches the remaining elements to them.
MixerLines::MixerLines(const std::string& ctlName, LineSide side, const std::string& keptLineName) : m_side(side)
{
    TakeOverSoundLibraryMessages();  // a device without a mixer is normal: no complaint on the terminal
    snd_mixer_t* mixer = nullptr;
    if (!ctlName.empty() && snd_mixer_open(&mixer, 0) >= 0) {
        if (snd_mixer_attach(mixer, ctlName.c_str()) < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
            snd_mixer_load(mixer) < 0) {
            // A half set-up mixer is closed at once and treated as absent, so m_mixer is either
            // fully loaded or null.
            snd_mixer_close(mixer);
            mixer = nullptr;
        }
    }
    m_mixer = mixer;
    if (m_mixer) {
        std::vector<snd_mixer_elem_t*> candidates;
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(m_mixer); e; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_active(e)) continue;
            if (ElemHasVolume(e) || ElemHasSwitch(e)) candidates.push_back(e);
        }
        std::vector<snd_mixer_elem_t*> others;
        for (snd_mixer_elem_t* e : candidates) {
            const std::string name = snd_mixer_selem_get_name(e);
            // Compares with all candidates, not just lines: given "Mic", "Mic Boost" and "Mic
            // Boost Gain", the last two are both set aside and both end up under "Mic".
            const bool sub = std::any_of(candidates.begin(), candidates.end(), [&](snd_mixer_elem_t* o) {
                return o != e && StartsWithWord(name, snd_mixer_selem_get_name(o));
            });
            if (sub) {
                others.push_back(e);
            } else {
                Line line;
                line.name = name;
                line.elem = e;
                m_lines.push_back(std::move(line));
            }
        }
        for (snd_mixer_elem_t* e : others) {
            const std::string name = snd_mixer_selem_get_name(e);
            // Pointing into m_lines is sound here because the vector no longer grows in this loop.
            Line* owner = nullptr;
            for (Line& line : m_lines) {
                if (StartsWithWord(name, line.name) && (!owner || line.name.size() > owner->name.size())) owner = &line;
            }
            if (owner) owner->advanced.push_back({e, name});
        }
    }
    // Also reached when a mixer opened but had no usable element for this side. The line's null
    // elem makes the getters and setters use its kept values, and Count() stays at least 1.
    if (m_lines.empty()) {
        Line kept;
        kept.name = keptLineName;
        m_lines.push_back(std::move(kept));
    }
}

MixerLines::~MixerLines()
{
    if (m_mixer) snd_mixer_close(m_mixer);
}

// The simple-mixer getters answer from ALSA's cached state, so changes made by other programs show
// only after their events have been handled.
void MixerLines::Refresh()
{
    if (m_mixer) snd_mixer_handle_events(m_mixer);
}

bool MixerLines::ElemHasVolume(snd_mixer_elem_t* e) const
{
    return m_side == LineSide::Playback ? snd_mixer_selem_has_playback_volume(e)
                                        : snd_mixer_selem_has_capture_volume(e);
}

bool MixerLines::ElemHasSwitch(snd_mixer_elem_t* e) const
{
    return m_side == LineSide::Playback ? snd_mixer_selem_has_playback_switch(e)
                                        : snd_mixer_selem_has_capture_switch(e);
}

bool MixerLines::ElemIsStereo(snd_mixer_elem_t* e) const
{
    if (m_side == LineSide::Playback) {
        return !snd_mixer_selem_is_playback_mono(e) && snd_mixer_selem_has_playback_channel(e, kLeft) &&
               snd_mixer_selem_has_playback_channel(e, kRight);
    }
    return !snd_mixer_selem_is_capture_mono(e) && snd_mixer_selem_has_capture_channel(e, kLeft) &&
           snd_mixer_selem_has_capture_channel(e, kRight);
}

// Channels start at 0 in case a read fails. A mono element reports its one value on both sides, so
// callers can compare pairs without a special case.
void MixerLines::ReadRaw(snd_mixer_elem_t* e, long* left, long* right) const
{
    *left = *right = 0;
    const bool stereo = ElemIsStereo(e);
    if (m_side == LineSide::Playback) {
        snd_mixer_selem_get_playback_volume(e, kLeft, left);
        if (stereo) snd_mixer_selem_get_playback_volume(e, kRight, right);
    } else {
        snd_mixer_selem_get_capture_volume(e, kLeft, left);
        if (stereo) snd_mixer_selem_get_capture_volume(e, kRight, right);
    }
    if (!stereo) *right = *left;
}

bool MixerLines::HasVolume(int line) const
{
    snd_mixer_elem_t* e = m_lines[size_t(line)].elem;
    return e && ElemHasVolume(e);
}

bool MixerLines::HasBalance(int line) const
{
    snd_mixer_elem_t* e = m_lines[size_t(line)].elem;
    return e && ElemHasVolume(e) && ElemIsStereo(e);
}

// Brings the cached volume and balance up to date with the hardware: values this object set
// stay as they were given while the hardware keeps the raw values they became.
void MixerLines::SyncLevel(Line& line)
{
    snd_mixer_elem_t* e = line.elem;
    if (!e || !ElemHasVolume(e)) return;
    long left, right;
    ReadRaw(e, &left, &right);
    // Unchanged raw values mean the cached pair still holds, including detail the hardware steps
    // cannot express. The initial -1 pair normally forces a first computation.
    if (left == line.level.rawLeft && right == line.level.rawRight) return;
    long lo = 0, hi = 0;
    if (m_side == LineSide::Playback)
        snd_mixer_selem_get_playback_volume_range(e, &lo, &hi);
    else
        snd_mixer_selem_get_capture_volume_range(e, &lo, &hi);
    // A range without width would otherwise divide by zero.
    const double span = hi > lo ? double(hi - lo) : 1.0;
    const double l = std::clamp((left - lo) / span, 0.0, 1.0);
    const double r = std::clamp((right - lo) / span, 0.0, 1.0);
    line.level.rawLeft = left;
    line.level.rawRight = right;
    line.level.volume = ClampVolume(std::llround(std::max(l, r) * 65535.0));
    if (ElemIsStereo(e)) {
        // Covers both sides at the bottom too, so the divisions below never have a zero divisor.
        // The balance is then unknowable and becomes the centre.
        if (l == r)
            line.level.balance = 50;
        else if (l > r)
            line.level.balance = ClampBalance(std::llround(50.0 * r / l));
        else
            line.level.balance = ClampBalance(100 - std::llround(50.0 * l / r));
    }
}

// The louder side carries the volume and balance only lowers the other: 75 halves the left gain,
// 25 the right. The cache exists because of rounding: volume 32768 on a range of 0..31 becomes raw
// 16, which alone would read back as 33825.
int MixerLines::WriteLevel(Line& line, int32_t volume, int32_t balance)
{
    const Level before = line.level;
    line.level.volume = volume;
    line.level.balance = balance;
    snd_mixer_elem_t* e = line.elem;
    // Without a hardware volume, the values just stored are the whole setting, and this counts as
    // success.
    if (!e || !ElemHasVolume(e)) return 0;
    long lo = 0, hi = 0;
    if (m_side == LineSide::Playback)
        snd_mixer_selem_get_playback_volume_range(e, &lo, &hi);
    else
        snd_mixer_selem_get_capture_volume_range(e, &lo, &hi);
    const bool stereo = ElemIsStereo(e);
    const double gainLeft = stereo && balance > 50 ? (100 - balance) / 50.0 : 1.0;
    const double gainRight = stereo && balance < 50 ? balance / 50.0 : 1.0;
    const double v = volume / 65535.0 * double(hi - lo);
    const long left = lo + long(std::llround(v * gainLeft));
    const long right = lo + long(std::llround(v * gainRight));
    int err;
    if (m_side == LineSide::Playback) {
        if (stereo) {
            err = snd_mixer_selem_set_playback_volume(e, kLeft, left);
            if (err >= 0) err = snd_mixer_selem_set_playback_volume(e, kRight, right);
        } else {
            err = snd_mixer_selem_set_playback_volume_all(e, left);
        }
    } else {
        if (stereo) {
            err = snd_mixer_selem_set_capture_volume(e, kLeft, left);
            if (err >= 0) err = snd_mixer_selem_set_capture_volume(e, kRight, right);
        } else {
            err = snd_mixer_selem_set_capture_volume_all(e, left);
        }
    }
    if (err < 0) {
        line.level = before;  // the card kept what it had
        return err;
    }
    // Remembers what the card reports rather than what was asked, so a driver's own rounding is
    // not mistaken for an outside change by the next SyncLevel.
    ReadRaw(e, &line.level.rawLeft, &line.level.rawRight);
    return 0;
}

int32_t MixerLines::Volume(int line)
{
    Refresh();
    SyncLevel(m_lines[size_t(line)]);
    return m_lines[size_t(line)].level.volume;
}

int MixerLines::SetVolume(int line, int32_t volume)
{
    Refresh();
    Line& l = m_lines[size_t(line)];
    // Syncing first carries over a balance changed elsewhere. A balance of 25 set here survives a
    // volume of 0 set here, since the raw values still match the cache.
    SyncLevel(l);
    return WriteLevel(l, ClampVolume(volume), l.level.balance);
}

int32_t MixerLines::Balance(int line)
{
    Refresh();
    SyncLevel(m_lines[size_t(line)]);
    return m_lines[size_t(line)].level.balance;
}

int MixerLines::SetBalance(int line, int32_t balance)
{
    Refresh();
    Line& l = m_lines[size_t(line)];
    // The volume passed on below must be the current one, or an outside volume change would be
    // undone.
    SyncLevel(l);
    return WriteLevel(l, l.level.volume, ClampBalance(balance));
}

bool MixerLines::Switch(int line)
{
    Refresh();
    Line& l = m_lines[size_t(line)];
    // Without a hardware switch the line answers the last value given to SetSwitch, or on if there
    // was none.
    if (!l.elem || !ElemHasSwitch(l.elem)) return l.keptSwitch;
    // The left channel speaks for the whole element, matching SetSwitch, which sets all channels
    // alike. A failed read leaves the answer off.
    int on = 0;
    if (m_side == LineSide::Playback)
        snd_mixer_selem_get_playback_switch(l.elem, kLeft, &on);
    else
        snd_mixer_selem_get_capture_switch(l.elem, kLeft, &on);
    return on != 0;
}

int MixerLines::SetSwitch(int line, bool on)
{
    Refresh();
    Line& l = m_lines[size_t(line)];
    l.keptSwitch = on;
    if (!l.elem || !ElemHasSwitch(l.elem)) return 0;
    const int err = m_side == LineSide::Playback ? snd_mixer_selem_set_playback_switch_all(l.elem, on ? 1 : 0)
                                                 : snd_mixer_selem_set_capture_switch_all(l.elem, on ? 1 : 0);
    return err < 0 ? err : 0;
}

const std::string& MixerLines::AdvancedName(int line, int index) const
{
    return m_lines[size_t(line)].advanced[size_t(index)].name;
}

bool MixerLines::AdvancedIsSwitch(int line, int index) const
{
    // An element with both a volume and a switch counts as a volume; its switch is not offered
    // here.
    return !ElemHasVolume(m_lines[size_t(line)].advanced[size_t(index)].elem);
}

// Computed from the hardware on each call with no cached level, so a volume can read back rounded
// to the card's steps: 32768 on a range of 0..31 returns 33825. With unequal channels the louder
// one counts.
int32_t MixerLines::AdvancedValue(int line, int index)
{
    Refresh();
    snd_mixer_elem_t* e = m_lines[size_t(line)].advanced[size_t(index)].elem;
    if (!ElemHasVolume(e)) {
        int on = 0;
        if (m_side == LineSide::Playback)
            snd_mixer_selem_get_playback_switch(e, kLeft, &on);
        else
            snd_mixer_selem_get_capture_switch(e, kLeft, &on);
        return on ? 1 : 0;
    }
    long left, right, lo = 0, hi = 0;
    ReadRaw(e, &left, &right);
    if (m_side == LineSide::Playback)
        snd_mixer_selem_get_playback_volume_range(e, &lo, &hi);
    else
        snd_mixer_selem_get_capture_volume_range(e, &lo, &hi);
    const double span = hi > lo ? double(hi - lo) : 1.0;
    return ClampVolume(std::llround(std::clamp((std::max(left, right) - lo) / span, 0.0, 1.0) * 65535.0));
}

int MixerLines::SetAdvancedValue(int line, int index, int32_t value)
{
    Refresh();
    snd_mixer_elem_t* e = m_lines[size_t(line)].advanced[size_t(index)].elem;
    int err;
    if (!ElemHasVolume(e)) {
        // Any nonzero value switches on.
        err = m_side == LineSide::Playback ? snd_mixer_selem_set_playback_switch_all(e, value ? 1 : 0)
                                           : snd_mixer_selem_set_capture_switch_all(e, value ? 1 : 0);
        return err < 0 ? err : 0;
    }
    long lo = 0, hi = 0;
    if (m_side == LineSide::Playback)
        snd_mixer_selem_get_playback_volume_range(e, &lo, &hi);
    else
        snd_mixer_selem_get_capture_volume_range(e, &lo, &hi);
    // Clamping first keeps the raw value within the element's range; all channels then get the
    // same value, which evens out any difference between them.
    const long raw = lo + long(std::llround(ClampVolume(value) / 65535.0 * double(hi - lo)));
    err = m_side == LineSide::Playback ? snd_mixer_selem_set_playback_volume_all(e, raw)
                                       : snd_mixer_selem_set_capture_volume_all(e, raw);
    return err < 0 ? err : 0;
}

}  // namespace suitedevices
